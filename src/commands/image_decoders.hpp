#pragma once
// The per-format decoders behind decode_image. Each checks the decoded size against the limit
// from the header before it allocates pixels.

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/image_decode.hpp"

namespace tessaloom::image_decoders {

inline constexpr const char* kMemoryLimitExceeded = "Memory limit exceeded";

inline bool exceeds_limit(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel) {
  // width and height are at most 2^32 each: compare without overflowing 64 bits.
  if (width == 0 || height == 0) return false;
  return width * bytes_per_pixel > kMaxDecodedImageBytes / height;
}

inline Failure format_error(const char* kind, const std::string& what) {
  return Failure{std::string("Format error decoding ") + kind + ": " + what};
}

Result<DecodedImage> decode_png(std::string_view bytes);
Result<DecodedImage> decode_jpeg(std::string_view bytes);
Result<DecodedImage> decode_webp(std::string_view bytes);
Result<DecodedImage> decode_gif(std::string_view bytes);
Result<DecodedImage> decode_bmp(std::string_view bytes);

}  // namespace tessaloom::image_decoders
