/*
 * Looks up compiled-in files and page hashes by binary search and expands a found file's brotli
 * stream into a new string. Both searches rely on spans sorted by key bytes; out of order, a key
 * that is present could be missed.
 */
#include "shell/embedded_asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

namespace tessaloom::shell {

std::optional<std::string> brotli_decompress(std::string_view stream) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) return std::nullopt;
  std::string out;
  auto next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::size_t available_in = stream.size();
  // This start value lets the loop run once. The whole stream is supplied at the outset, so a
  // request for more input means it is truncated and ends the loop.
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    // With no output room offered, the decoder keeps its output in its own buffer.
    // BrotliDecoderTakeOutput lends out pieces that are valid just until the next decoder call, so
    // each is appended at once.
    std::size_t available_out = 0;
    result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out,
                                           nullptr, nullptr);
    std::size_t size = 0;
    const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder, &size);
    out.append(reinterpret_cast<const char*>(chunk), size);
    while (BrotliDecoderHasMoreOutput(decoder)) {
      chunk = BrotliDecoderTakeOutput(decoder, &size);
      out.append(reinterpret_cast<const char*>(chunk), size);
    }
  }
  // Trailing bytes after the stream's end make it as invalid as a truncated one.
  bool complete = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
  BrotliDecoderDestroyInstance(decoder);
  if (!complete) return std::nullopt;
  return out;
}

std::optional<std::string> EmbeddedAssetTable::get(std::string_view key) const {
  auto it = std::lower_bound(files.begin(), files.end(), key,
                             [](const EmbeddedAsset& a, std::string_view k) { return a.key < k; });
  // lower_bound stops at the first key not below the wanted one: with "/a" and "/c" stored, "/b"
  // lands on "/c".
  if (it == files.end() || it->key != key) return std::nullopt;
  return brotli_decompress(it->brotli);
}

std::vector<CspHash> EmbeddedAssetTable::hashes_for(std::string_view html_key) const {
  std::vector<CspHash> all(global_hashes.begin(), global_hashes.end());
  auto it = std::lower_bound(html_hashes.begin(), html_hashes.end(), html_key,
                             [](const HtmlCspHashes& h, std::string_view k) { return h.key < k; });
  if (it != html_hashes.end() && it->key == html_key)
    all.insert(all.end(), it->hashes.begin(), it->hashes.end());
  return all;
}

}  // namespace tessaloom::shell
