/*
 * Decodes a PNG held in memory with libpng into packed rows of 8-bit or native-order 16-bit
 * channels. A first look at the raw header refuses oversized images before the library is started;
 * the exact size is compared again once the output layout is known. One PngSource serves both
 * callbacks, as the read position for read_from_memory and as the place where on_error leaves its
 * message. Errors jump back to the setjmp in decode_png, which destroys the library's structures.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "commands/image_decoders.hpp"

namespace tessaloom::image_decoders {
namespace {

struct PngSource {
  std::string_view bytes;
  std::size_t position = 0;
  char error[256] = "";
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // position never exceeds the size, so the subtraction cannot wrap, whereas position + length
  // could. png_error does not return, so the copy below runs only with enough bytes left.
  if (source->bytes.size() - source->position < length) png_error(png, "unexpected end of data");
  std::memcpy(out, source->bytes.data() + source->position, length);
  source->position += length;
}

void on_error(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  // Copied, and cut to 255 characters if longer, because the message may live in a stack frame
  // that the jump abandons.
  std::snprintf(source->error, sizeof source->error, "%s", message);
  png_longjmp(png, 1);
}
// Drops warnings, which libpng would otherwise print to stderr.
void on_warning(png_structp, png_const_charp) {}

std::uint32_t big_endian_u32(std::string_view bytes, std::size_t offset) {
  // The cast to unsigned char stops bytes from 0x80 up being sign-extended where char is signed.
  // The caller makes sure that four bytes exist at offset.
  auto byte = [&](std::size_t k) { return std::uint32_t{static_cast<unsigned char>(bytes[offset + k])}; };
  return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

// The smallest decoded size the header allows, known before any other chunk is read, so a
// huge image is refused even when nothing but its header is there.
bool header_exceeds_limit(std::string_view bytes) {
  // 8 bytes of signature, 8 of chunk length and type, and 13 of header data. Anything shorter or
  // without IHDR is left for libpng to report.
  if (bytes.size() < 8 + 8 + 13 || bytes.substr(12, 4) != "IHDR") return false;
  const std::uint32_t width = big_endian_u32(bytes, 16);
  const std::uint32_t height = big_endian_u32(bytes, 20);
  const unsigned depth = static_cast<unsigned char>(bytes[24]);
  const unsigned colour = static_cast<unsigned char>(bytes[25]);
  unsigned channels = 1;
  switch (colour) {
    case 2: case 3: channels = 3; break;  // a palette expands to at least RGB
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: break;
  }
  // Depths below 8 count as one byte, as they are expanded to 8 bits. A 20000 x 20000 RGB image at
  // depth 16 needs 6 bytes per pixel, 2.4 GB, and is refused.
  return exceeds_limit(width, height, channels * (depth == 16 ? 2u : 1u));
}

}  // namespace

Result<DecodedImage> decode_png(std::string_view bytes) {
  if (header_exceeds_limit(bytes)) return Failure{kMemoryLimitExceeded};

  // Everything that lives across setjmp is created before it.
  PngSource source{bytes};
  DecodedImage image;
  std::vector<png_bytep> rows;
  bool over_limit = false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
  if (png == nullptr) return format_error("Png", "cannot create the decoder");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (over_limit) return Failure{kMemoryLimitExceeded};
    return format_error("Png", source.error);
  }
  png_set_read_fn(png, &source, read_from_memory);
  png_read_info(png, info);
  png_set_expand(png);  // palette to RGB(A), grey below 8 bits to 8, transparency to alpha
  // PNG stores 16-bit samples with the high byte first, while DecodedImage wants native order.
  if (png_get_bit_depth(png, info) == 16) png_set_swap(png);  // native order on little-endian
  png_set_interlace_handling(png);
  // Must follow the transformations and precede the queries below, so that channels, depth and row
  // size describe the converted output.
  png_read_update_info(png, info);

  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  image.channels = png_get_channels(png, info);
  image.bytes_per_channel = png_get_bit_depth(png, info) == 16 ? 2 : 1;
  // Can refuse what the header test let through: a palette counted there as RGB has four channels
  // once its transparency is expanded.
  if (exceeds_limit(image.width, image.height, image.channels * image.bytes_per_channel)) {
    over_limit = true;
    png_longjmp(png, 1);
  }
  const std::size_t stride = png_get_rowbytes(png, info);
  image.data.resize(stride * image.height);
  rows.resize(image.height);
  // png_read_image wants one pointer per row; these point into image.data, so the pixels land
  // there directly, for interlaced images over several passes.
  for (std::uint32_t y = 0; y < image.height; ++y) rows[y] = image.data.data() + y * stride;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace tessaloom::image_decoders
