/*
 * Builds small PNG, JPEG, GIF and WebP files in memory, so that tests need no image files on disk.
 * PNG, JPEG and single WebP frames go through their libraries, while the PNG header, the GIF and
 * the WebP animation container are written byte by byte with the helpers below. Callers pass
 * tightly packed rows whose length must match the given size, since the sizes are not checked
 * here.
 */
#include "support/image_fixtures.hpp"

#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <cstring>
#include <stdexcept>

namespace tessaloom::test {
namespace {

// libpng calls this for each piece of output. The pointer it hands back is the string registered
// with png_set_write_fn.
void append_to(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

void put_be32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}
// Writes the lowest bytes first and drops those above the count: 299 in two bytes becomes 0x2B
// 0x01.
void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t crc32_of(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is applied
    // only when the bit shifted out is 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A RIFF chunk: tag, little-endian size, payload, pad byte to an even length.
std::string riff_chunk(const std::string& tag, const std::string& payload) {
  std::string chunk = tag;
  put_le(chunk, static_cast<std::uint32_t>(payload.size()), 4);
  chunk += payload;
  if (payload.size() % 2) chunk.push_back('\0');
  return chunk;
}

}  // namespace

std::string make_png(std::uint32_t width, std::uint32_t height, int colour_type, int depth,
                     const std::vector<std::uint8_t>& rows, const std::vector<std::uint8_t>& palette,
                     const std::vector<std::uint8_t>& alpha) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so it must be set before the calls that
  // follow. The jump then becomes an exception.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("make_png failed");
  png_set_write_fn(png, &out, append_to, nullptr);
  png_set_IHDR(png, info, width, height, depth, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  // A trailing incomplete triple is ignored: seven palette bytes give two colours.
  for (std::size_t i = 0; i + 2 < palette.size(); i += 3) colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!alpha.empty()) {
    png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  }
  png_write_info(png, info);
  // The row length comes from the data, so it suits any depth and colour type: 12 bytes over 2
  // rows give 6 each. The height must not be zero.
  const std::size_t stride = rows.size() / height;
  for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, rows.data() + y * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Gives a file that ends after its header chunk, which is enough to announce any size without
// supplying the pixels.
std::string make_png_header_only(std::uint32_t width, std::uint32_t height, int colour_type,
                                 int depth) {
  std::string chunk = "IHDR";
  put_be32(chunk, width);
  put_be32(chunk, height);
  chunk.push_back(static_cast<char>(depth));
  chunk.push_back(static_cast<char>(colour_type));
  // Compression method, filter method and interlacing, all zero.
  chunk.append(3, '\0');
  std::string out("\x89PNG\r\n\x1a\n", 8);
  // Counts only the chunk's data: two sizes of 4 bytes, depth, colour type and the three zeros.
  // The tag is left out of this length but is covered by the checksum below.
  put_be32(out, 13);
  out += chunk;
  put_be32(out, crc32_of(chunk));
  return out;
}

std::string make_jpeg(std::uint32_t width, std::uint32_t height, int components,
                      const std::vector<std::uint8_t>& samples, int quality) {
  jpeg_compress_struct jpeg{};
  jpeg_error_mgr errors{};
  // Must be in place before the compressor is created. The library's standard handler ends the
  // process on a fatal error.
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer, the library allocates the memory itself. The caller has to
  // release it with free once the bytes are copied.
  jpeg_mem_dest(&jpeg, &buffer, &size);
  jpeg.image_width = width;
  jpeg.image_height = height;
  jpeg.input_components = components;
  jpeg.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the colour space set above and would overwrite the quality, so this
  // call stands between the two.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, quality, TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  while (jpeg.next_scanline < height) {
    // The library takes a non-const row but only reads it. The offset is computed as std::size_t
    // so that a large image does not overflow 32 bits.
    auto* row = const_cast<JSAMPROW>(samples.data() + std::size_t{jpeg.next_scanline} * width * components);
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  // Flushes the last bytes, so buffer and size are final only after this call.
  jpeg_finish_compress(&jpeg);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&jpeg);
  std::free(buffer);
  return out;
}

// Each frame holds one palette index from 0 to 3 per pixel, because 4 and 5 are control codes in
// the compressed data.
std::string make_gif(std::uint16_t width, std::uint16_t height,
                     const std::vector<std::uint8_t>& palette_rgb,
                     const std::vector<std::vector<std::uint8_t>>& frames) {
  std::string out = "GIF89a";
  put_le(out, width, 2);
  put_le(out, height, 2);
  out.push_back(static_cast<char>(0xF1));  // global palette of 4 colours
  out.push_back(0);
  out.push_back(0);
  // Always writes four colours of three bytes: a shorter palette is filled up with zeros and a
  // longer one is cut.
  for (std::size_t i = 0; i < 12; ++i) out.push_back(static_cast<char>(i < palette_rgb.size() ? palette_rgb[i] : 0));
  for (const auto& frame : frames) {
    // The length is given because the text contains zero bytes, which would otherwise end it
    // early.
    out += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // 100 ms, no transparency
    out.push_back(0x2C);
    put_le(out, 0, 2);
    put_le(out, 0, 2);
    put_le(out, width, 2);
    put_le(out, height, 2);
    out.push_back(0);
    out.push_back(2);  // minimum code size
    // A Clear code before every index keeps all codes 3 bits wide and the table empty.
    std::vector<std::uint8_t> codes;
    for (std::uint8_t index : frame) {
      codes.push_back(4);
      codes.push_back(index);
    }
    // Code 5 marks the end of the data, as code 4 marks a Clear.
    codes.push_back(5);
    std::string data;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::uint8_t code : codes) {
      // Codes are packed from the low bit up. A frame with the single index 1 has codes 4, 1 and
      // 5, which add up to 0x14C: byte 0x4C goes out in the loop and the left-over bit follows as
      // 0x01.
      bits |= std::uint32_t{code} << count;
      count += 3;
      while (count >= 8) {
        data.push_back(static_cast<char>(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    }
    if (count > 0) data.push_back(static_cast<char>(bits & 0xFF));
    // One length byte precedes each block, so a block holds at most 255 bytes. The zero after the
    // loop ends the list.
    for (std::size_t i = 0; i < data.size(); i += 255) {
      std::string block = data.substr(i, 255);
      out.push_back(static_cast<char>(block.size()));
      out += block;
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

std::string make_webp(std::uint32_t width, std::uint32_t height,
                      const std::vector<std::vector<std::uint8_t>>& rgba_frames) {
  std::vector<std::string> files;
  for (const auto& frame : rgba_frames) {
    std::uint8_t* encoded = nullptr;
    std::size_t size = WebPEncodeLosslessRGBA(frame.data(), static_cast<int>(width),
                                              static_cast<int>(height), static_cast<int>(width * 4),
                                              &encoded);
    if (size == 0) throw std::runtime_error("WebP encoding failed");
    files.emplace_back(reinterpret_cast<char*>(encoded), size);
    WebPFree(encoded);
  }
  // A single frame is already a complete file. An empty list goes on and gives an animation with
  // no frames.
  if (files.size() == 1) return files.front();

  // An animation: VP8X with the animation flag, ANIM, and one ANMF per frame holding the
  // frame's VP8L chunk.
  std::string vp8x;
  vp8x.push_back(0x12);  // alpha and animation
  vp8x.append(3, '\0');
  // The format stores sizes less one in three bytes, so a width of 300 is written as 299. Zero
  // would wrap round.
  put_le(vp8x, width - 1, 3);
  put_le(vp8x, height - 1, 3);
  std::string anim;
  // Four bytes of background colour, then a loop count of 0, which means endless.
  put_le(anim, 0, 4);
  put_le(anim, 0, 2);
  std::string body = "WEBP" + riff_chunk("VP8X", vp8x) + riff_chunk("ANIM", anim);
  for (const auto& file : files) {
    std::string frame;
    put_le(frame, 0, 3);
    put_le(frame, 0, 3);
    put_le(frame, width - 1, 3);
    put_le(frame, height - 1, 3);
    // The frame's duration in milliseconds.
    put_le(frame, 100, 3);
    frame.push_back(0x02);  // no blending, no disposal
    frame += file.substr(12);  // the VP8L chunk after "RIFF" size "WEBP"
    body += riff_chunk("ANMF", frame);
  }
  std::string out = "RIFF";
  // The size counts everything after itself, including the "WEBP" tag that body starts with.
  put_le(out, static_cast<std::uint32_t>(body.size()), 4);
  return out + body;
}

}  // namespace tessaloom::test
