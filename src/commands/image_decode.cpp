/*
 * Picks an image decoder by the leading bytes of the data and converts decoded pixels to 8-bit
 * RGBA. decode_image runs recognise and hands the whole input to the matching decoder, or fails
 * with a message that names the format if it is known but unsupported. to_rgba8 is a separate
 * second step that takes any layout DecodedImage describes.
 */
#include "commands/image_decode.hpp"

#include <cstring>

#include "commands/image_decoders.hpp"

namespace tessaloom {
namespace {

enum class Kind { Png, Jpeg, Gif, WebP, Bmp, Unsupported, Unknown };

struct Recognised {
  Kind kind;
  const char* name;  // for unsupported kinds, as the message names them
};

// The size test comes first, so input shorter than the magic is a plain mismatch and substr is not
// called with an offset past the end.
bool at(std::string_view bytes, std::size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
}

// The sv suffix matters for magics with a NUL inside, such as "II*\0": their length comes from the
// literal, not from the first NUL.
Recognised recognise(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (at(bytes, 0, "\x89PNG\r\n\x1a\n"sv)) return {Kind::Png, "Png"};
  if (at(bytes, 0, "\xff\xd8\xff"sv)) return {Kind::Jpeg, "Jpeg"};
  if (at(bytes, 0, "GIF87a"sv) || at(bytes, 0, "GIF89a"sv)) return {Kind::Gif, "Gif"};
  // Bytes 4 to 7 of a RIFF file hold its size, so the type is looked up at offset 8; RIFF alone
  // could also be a sound or a video.
  if (at(bytes, 0, "RIFF"sv) && at(bytes, 8, "WEBP"sv)) return {Kind::WebP, "WebP"};
  if (at(bytes, 0, "BM"sv)) return {Kind::Bmp, "Bmp"};

  if (at(bytes, 0, "MM\0*"sv) || at(bytes, 0, "II*\0"sv)) return {Kind::Unsupported, "Tiff"};
  if (at(bytes, 0, "DDS "sv)) return {Kind::Unsupported, "Dds"};
  if (at(bytes, 0, "\0\0\1\0"sv)) return {Kind::Unsupported, "Ico"};
  if (at(bytes, 0, "#?RADIANCE"sv) || at(bytes, 0, "#?RGBE"sv)) return {Kind::Unsupported, "Hdr"};
  if (at(bytes, 4, "ftypavif"sv) || at(bytes, 4, "ftypavis"sv)) return {Kind::Unsupported, "Avif"};
  if (at(bytes, 0, "\x76\x2f\x31\x01"sv)) return {Kind::Unsupported, "OpenExr"};
  if (at(bytes, 0, "qoif"sv)) return {Kind::Unsupported, "Qoi"};
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7') {
    return {Kind::Unsupported, "Pnm"};
  }
  if (at(bytes, 0, "farbfeld"sv)) return {Kind::Unsupported, "Farbfeld"};
  return {Kind::Unknown, ""};
}

std::uint8_t to_8bit(const std::uint8_t* channel, unsigned bytes_per_channel) {
  if (bytes_per_channel == 1) return *channel;
  // Copied with memcpy because a channel inside a byte buffer need not be aligned for a 16-bit
  // read.
  std::uint16_t value;
  std::memcpy(&value, channel, sizeof value);
  // Scales with rounding, about 257 input steps per output step: 128 gives 0, 129 gives 1 and
  // 65535 gives 255. The product needs 32 bits, since 65535 * 255 does not fit in 16.
  return static_cast<std::uint8_t>((std::uint32_t{value} * 255 + 32767) / 65535);
}

}  // namespace

Result<DecodedImage> decode_image(std::string_view bytes) {
  auto recognised = recognise(bytes);
  switch (recognised.kind) {
    case Kind::Png: return image_decoders::decode_png(bytes);
    case Kind::Jpeg: return image_decoders::decode_jpeg(bytes);
    case Kind::Gif: return image_decoders::decode_gif(bytes);
    case Kind::WebP: return image_decoders::decode_webp(bytes);
    case Kind::Bmp: return image_decoders::decode_bmp(bytes);
    case Kind::Unsupported:
      return Failure{std::string("The image format ") + recognised.name + " is not supported"};
    case Kind::Unknown: break;
  }
  return Failure{"The image format could not be determined"};
}

// Expects rows packed without padding, so that data holds width * height * channels *
// bytes_per_channel bytes; the loop walks it as one run of pixels.
RgbaImage to_rgba8(const DecodedImage& image) {
  RgbaImage rgba;
  rgba.width = image.width;
  rgba.height = image.height;
  // Widened before multiplying, so the product is not cut to 32 bits.
  const std::size_t pixels = std::size_t{image.width} * image.height;
  if (image.channels == 4 && image.bytes_per_channel == 1) {
    rgba.pixels = image.data;
    return rgba;
  }
  rgba.pixels.resize(pixels * 4);
  // Bytes per input pixel: 16-bit grey with alpha has 2 * 2 = 4, and its alpha starts at byte 2.
  const std::size_t step = image.channels * image.bytes_per_channel;
  const std::uint8_t* in = image.data.data();
  std::uint8_t* out = rgba.pixels.data();
  for (std::size_t i = 0; i < pixels; ++i, in += step, out += 4) {
    auto channel = [&](unsigned c) { return to_8bit(in + c * image.bytes_per_channel, image.bytes_per_channel); };
    if (image.channels <= 2) {
      out[0] = out[1] = out[2] = channel(0);
      out[3] = image.channels == 2 ? channel(1) : 255;
    } else {
      out[0] = channel(0);
      out[1] = channel(1);
      out[2] = channel(2);
      out[3] = image.channels == 4 ? channel(3) : 255;
    }
  }
  return rgba;
}

}  // namespace tessaloom
