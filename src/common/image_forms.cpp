/*
 * Encodes an RGBA image, four bytes per pixel, into a PNG or BMP file held in a string. For PNG,
 * libpng gets that string as its output target and a record for its error text; a libpng fault
 * jumps back into encode_png, which frees the encoder and returns a Failure. For BMP, the headers
 * are laid down field by field with the little-endian append helpers, then the pixels are copied
 * in reversed row order.
 */
#include "common/image_forms.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdint>

namespace tessaloom {
namespace {

void append_u16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
// Low half first, so the bytes come out little-endian whatever the host's order: 0x00FF0000 is
// written as 00 00 FF 00.
void append_u32(std::string& out, std::uint32_t value) {
  append_u16(out, value & 0xFFFF);
  append_u16(out, value >> 16);
}

void write_to_string(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Needed although it does nothing: given a null flush function, libpng falls back to one that
// treats the io pointer as a FILE*.
void no_flush(png_structp) {}

// libpng reports faults by longjmp; keep the message for the caller.
struct PngErrorState {
  char message[256] = "";
};
// Must not return, as libpng cannot continue after an error. The text is cut to 255 characters.
void on_png_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

Result<std::string> encode_png(const RgbaImage& image) {
  std::string out;
  PngErrorState errors;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  if (png == nullptr) return Failure{"cannot create the PNG encoder"};
  png_infop info = png_create_info_struct(png);
  // setjmp yields 0 when first called and 1 after the jump from on_png_error, so this branch also
  // cleans up after later faults, such as the zero width or height that png_set_IHDR refuses.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Failure{std::string("PNG encoding failed: ") + errors.message};
  }
  png_set_write_fn(png, &out, write_to_string, no_flush);
  png_set_compression_level(png, 1);  // the clipboard wants it fast, not small
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = std::size_t{image.width} * 4;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(image.pixels.data() + y * stride));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string encode_bmp_with_alpha(const RgbaImage& image) {
  constexpr std::uint32_t kFileHeader = 14;
  constexpr std::uint32_t kInfoHeader = 124;  // BITMAPV5HEADER
  const std::uint32_t pixel_bytes = image.width * image.height * 4;
  std::string out;
  out.reserve(kFileHeader + kInfoHeader + pixel_bytes);

  out.append("BM");
  append_u32(out, kFileHeader + kInfoHeader + pixel_bytes);
  append_u32(out, 0);
  append_u32(out, kFileHeader + kInfoHeader);

  // The fields from here to the pixels must add up to kInfoHeader bytes, or the pixel offset just
  // written points to the wrong place.
  append_u32(out, kInfoHeader);
  append_u32(out, image.width);
  append_u32(out, image.height);  // positive: rows bottom-up
  append_u16(out, 1);             // planes
  append_u16(out, 32);            // bits per pixel
  append_u32(out, 3);             // BI_BITFIELDS
  append_u32(out, pixel_bytes);
  append_u32(out, 2835);  // 72 dpi
  append_u32(out, 2835);
  append_u32(out, 0);  // colours used
  append_u32(out, 0);  // colours important
  append_u32(out, 0x00FF0000);
  append_u32(out, 0x0000FF00);
  append_u32(out, 0x000000FF);
  append_u32(out, 0xFF000000);
  append_u32(out, 0x73524742);       // LCS_sRGB
  out.append(36 + 12, '\0');         // end points and gamma, unused with sRGB
  append_u32(out, 4);                // LCS_GM_IMAGES
  out.append(12, '\0');              // no profile

  const std::size_t stride = std::size_t{image.width} * 4;
  // The test comes before the decrement, so the unsigned row runs from height - 1 down to 0.
  // Four-byte pixels need no row padding.
  for (std::uint32_t row = image.height; row-- > 0;) {
    const std::uint8_t* pixel = image.pixels.data() + row * stride;
    for (std::uint32_t x = 0; x < image.width; ++x, pixel += 4) {
      // RGBA turns into BGRA to match the masks: 11 22 33 44 is written as 33 22 11 44, which
      // reads little-endian as 0x44112233.
      out.push_back(static_cast<char>(pixel[2]));
      out.push_back(static_cast<char>(pixel[1]));
      out.push_back(static_cast<char>(pixel[0]));
      out.push_back(static_cast<char>(pixel[3]));
    }
  }
  return out;
}

}  // namespace tessaloom
