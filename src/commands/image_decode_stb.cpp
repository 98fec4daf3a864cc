// stb_image serves only GIF and BMP; every other format goes to its own library.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#include <climits>
#include <memory>

#include "commands/image_decoders.hpp"

namespace tessaloom::image_decoders {
namespace {

// GIF decodes to RGBA (its first frame); BMP to RGB or RGBA as the file has it.
Result<DecodedImage> decode_with_stb(std::string_view bytes, const char* kind, bool always_rgba) {
  // stb_image takes the length as an int, so a larger size would be cut by the cast below.
  if (bytes.size() > INT_MAX) return format_error(kind, "file too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // Reads the dimensions without decoding the pixels, so the limit is applied before the library
  // allocates them.
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
    return format_error(kind, stbi_failure_reason());
  }
  // Counts the four channels that the load below will ask for, not those the file reports.
  if (always_rgba) channels = 4;
  if (exceeds_limit(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                    static_cast<std::uint32_t>(channels))) {
    return Failure{kMemoryLimitExceeded};
  }
  // The last argument sets the channels per pixel, with 0 keeping the file's own count. The buffer
  // belongs to stb_image and must go back through stbi_image_free, which the deleter does on each
  // return path.
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(data, length, &width, &height, &channels, always_rgba ? 4 : 0),
      stbi_image_free);
  if (!pixels) return format_error(kind, stbi_failure_reason());
  DecodedImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  // With a forced count the library still reports the file's own in channels, so 4 is set here to
  // match the buffer.
  image.channels = always_rgba ? 4u : static_cast<unsigned>(channels);
  image.data.assign(pixels.get(), pixels.get() + std::size_t{image.width} * image.height * image.channels);
  return image;
}

}  // namespace

Result<DecodedImage> decode_gif(std::string_view bytes) { return decode_with_stb(bytes, "Gif", true); }
Result<DecodedImage> decode_bmp(std::string_view bytes) { return decode_with_stb(bytes, "Bmp", false); }

}  // namespace tessaloom::image_decoders
