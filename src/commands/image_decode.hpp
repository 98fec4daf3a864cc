#pragma once
// Image decoding for the clipboard copy: PNG, JPEG, GIF (first frame), WebP (first frame) and
// BMP, recognised from the leading bytes alone, at most 512 MiB decoded.

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/platform/clipboard.hpp"
#include "common/result.hpp"

namespace tessaloom {

inline constexpr std::uint64_t kMaxDecodedImageBytes = std::uint64_t{512} << 20;

// Pixels in the decoder's own layout.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned channels = 4;           // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
  unsigned bytes_per_channel = 1;  // 1, or 2 for 16-bit channels in native byte order
  std::vector<std::uint8_t> data;
};

// Fails with "The image format could not be determined", "The image format <Kind> is not
// supported", "Memory limit exceeded" (checked from the header, before pixels are allocated)
// or "Format error decoding <Kind>: <what is wrong>".
Result<DecodedImage> decode_image(std::string_view bytes);

// Grey becomes R = G = B, a missing alpha 255, 16-bit channels are scaled to 8 bits.
RgbaImage to_rgba8(const DecodedImage& image);

}  // namespace tessaloom
