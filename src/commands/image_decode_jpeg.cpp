/*
 * Decodes a JPEG held in memory to 8-bit grey or RGB with libjpeg. The library reports errors
 * through callbacks that must not return, so on_error stores the message and jumps back to the
 * setjmp in decode_jpeg, which frees the decoder and builds the failure. The size is compared with
 * the limit after the header is read and before the pixel buffer is allocated. CMYK images are
 * decoded with four channels and then reduced to RGB in the same buffer.
 */
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

#include "commands/image_decoders.hpp"

namespace tessaloom::image_decoders {
namespace {

struct JpegErrors {
  // Must stay the first member: on_error casts the library's pointer to this manager back to the
  // whole JpegErrors.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
};

// Replaces the library's default handler, which would end the process.
[[noreturn]] void on_error(j_common_ptr jpeg) {
  auto* errors = reinterpret_cast<JpegErrors*>(jpeg->err);
  (*jpeg->err->format_message)(jpeg, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are recoverable, except that the data ended early: a cut-off file is an error,
// not an image with a grey bottom.
void on_message(j_common_ptr jpeg, int level) {
  // Negative levels are warnings, the others trace output. Replacing the default handler also
  // keeps the library from printing to stderr.
  if (level < 0 && jpeg->err->msg_code == JWRN_JPEG_EOF) on_error(jpeg);
}

}  // namespace

Result<DecodedImage> decode_jpeg(std::string_view bytes) {
  // Everything that lives across setjmp is created before it.
  DecodedImage image;
  jpeg_decompress_struct jpeg{};
  JpegErrors errors;
  bool over_limit = false;
  jpeg.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_error;
  errors.manager.emit_message = on_message;
  // Set before the decoder is created, because jpeg_create_decompress can already report an error.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&jpeg);
    if (over_limit) return Failure{kMemoryLimitExceeded};
    return format_error("Jpeg", errors.message);
  }
  jpeg_create_decompress(&jpeg);
  jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&jpeg, TRUE);
  // libjpeg converts YCCK to CMYK but not CMYK to RGB, so both arrive as CMYK and the last step is
  // done below.
  const bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    jpeg.out_color_space = JCS_CMYK;
  } else if (jpeg.jpeg_color_space != JCS_GRAYSCALE) {
    jpeg.out_color_space = JCS_RGB;
  }
  // Fills in output_width, output_height and output_components for the chosen colour space;
  // without it they are not set until decompression starts.
  jpeg_calc_output_dimensions(&jpeg);
  const unsigned channels = cmyk ? 3u : static_cast<unsigned>(jpeg.output_components);
  // CMYK counts as four channels here although the result has three, because the buffer holds four
  // bytes per pixel until the reduction.
  if (exceeds_limit(jpeg.output_width, jpeg.output_height, cmyk ? 4u : channels)) {
    over_limit = true;
    std::longjmp(errors.jump, 1);
  }
  image.width = jpeg.output_width;
  image.height = jpeg.output_height;
  image.channels = channels;
  const std::size_t row_bytes = std::size_t{jpeg.output_width} * jpeg.output_components;
  image.data.resize(row_bytes * jpeg.output_height);
  jpeg_start_decompress(&jpeg);
  while (jpeg.output_scanline < jpeg.output_height) {
    JSAMPROW row = image.data.data() + std::size_t{jpeg.output_scanline} * row_bytes;
    // Each call advances output_scanline, which moves both the row pointer and the loop.
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_decompress(&jpeg);
  jpeg_destroy_decompress(&jpeg);

  if (cmyk) {
    // Adobe writes CMYK inverted; with that, each channel times K gives the colour.
    const std::size_t pixels = std::size_t{image.width} * image.height;
    // Works in place because the write position 3i never passes the read position 4i: pixel 1
    // reads bytes 4 to 7 and writes 3 to 5. As an example, 200 with k = 128 gives 200 * 128 / 255
    // = 100.
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t* in = image.data.data() + i * 4;
      std::uint8_t* out = image.data.data() + i * 3;
      const unsigned k = in[3];
      const std::uint8_t r = static_cast<std::uint8_t>(in[0] * k / 255);
      const std::uint8_t g = static_cast<std::uint8_t>(in[1] * k / 255);
      const std::uint8_t b = static_cast<std::uint8_t>(in[2] * k / 255);
      out[0] = r;
      out[1] = g;
      out[2] = b;
    }
    image.data.resize(pixels * 3);
  }
  return image;
}

}  // namespace tessaloom::image_decoders
