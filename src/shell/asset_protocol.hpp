#pragma once
// The local-file protocol: asset://localhost/<percent-encoded absolute path> serves a regular
// file when its canonical path lies inside the asset scope ("$DOCUMENT/Tessaloom/Uploads/**",
// "$DOCUMENT/Tessaloom/Outputs/**") or in a folder that holds results saved elsewhere, with
// single byte ranges for media elements. A pure
// request -> response function; the shell's WebKit adapter calls it on a worker thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/permissions/path_scope.hpp"

namespace tessaloom {

struct AssetRequest {
  std::string_view uri;
  std::string_view method = "GET";
  std::optional<std::string_view> range;  // the Range header, when the request has one
};

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The most one ranged response carries; a longer range is answered with its first part (the
// player asks for the rest), so a "bytes=0-" on a large video never loads it whole.
inline constexpr std::uint64_t kMaxAssetRangeBytes = 8 * 1024 * 1024;

// Whether a canonical path outside the scope's patterns is served all the same (the folders of
// results saved outside Documents); asked only after the patterns refused it.
using ExtraFolderCheck = std::function<bool(const std::filesystem::path& canonical)>;

AssetResponse serve_asset_request(const AssetRequest& request, const std::vector<std::string>& scope_patterns,
                                  const PathVariableResolver& variables, const ExtraFolderCheck& extra_folder = {});

// "bytes=a-b", "bytes=a-", "bytes=-n" against a size: the first and last byte, inclusive.
// nullopt: no usable single range (absent, malformed or several; the whole file is served);
// {size, size}: not satisfiable (416).
struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};
std::optional<ByteRange> parse_single_byte_range(std::string_view header, std::uint64_t size);

}  // namespace tessaloom
