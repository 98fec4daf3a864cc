#pragma once
// The page's files compiled into the program: each URL path ("/index.html") maps to the file's
// bytes as one brotli stream. The table is generated at build time from the page's build output
// and is read-only; every lookup decompresses afresh, so nothing is cached in memory.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaloom::shell {

struct EmbeddedAsset {
  std::string_view key;     // URL path, beginning with "/"
  std::string_view brotli;  // the file's bytes, brotli-compressed
};

enum class CspHashKind { script, style };
struct CspHash {
  CspHashKind kind;
  std::string_view text;  // "'sha256-<base64>'"
};

struct HtmlCspHashes {
  std::string_view key;
  std::span<const CspHash> hashes;
};

struct EmbeddedAssetTable {
  std::span<const EmbeddedAsset> files;  // sorted by key bytes (the generator sorts them)
  std::span<const CspHash> global_hashes;
  std::span<const HtmlCspHashes> html_hashes;  // sorted by key bytes

  // The whole decompressed file for an exact, case-sensitive key; none on a miss or when the
  // stored stream does not decompress.
  std::optional<std::string> get(std::string_view key) const;

  // The global hashes followed by the per-page hashes of an HTML key.
  std::vector<CspHash> hashes_for(std::string_view html_key) const;
};

// The table generated from the page's build (or the built-in placeholder page when the page
// has not been built).
EmbeddedAssetTable generated_embedded_asset_table();

// Decompresses one whole brotli stream; none when it is not a valid, complete stream.
std::optional<std::string> brotli_decompress(std::string_view stream);

}  // namespace tessaloom::shell
