/*
 * Checks that images are recognised by their leading bytes, decoded, and converted to 8-bit RGBA,
 * and that refused input gives a predictable error. The inputs are built in memory, so the
 * expected pixels are known in advance. Tests of good images go through one helper that decodes
 * and converts, while tests of bad ones look at the decoder's error directly. The size tests use
 * images with little behind their headers, so a refusal cannot depend on pixel data.
 */
#include "commands/image_decode.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/image_forms.hpp"
#include "support/image_fixtures.hpp"

namespace tessaloom {
namespace {

using namespace test;
using Pixels = std::vector<std::uint8_t>;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// decode it returns an empty image, so the caller's comparison fails too and no missing result is
// dereferenced.
RgbaImage decode_to_rgba(const std::string& bytes) {
  auto decoded = decode_image(bytes);
  EXPECT_TRUE(decoded.ok()) << decoded.error();
  return decoded.ok() ? to_rgba8(*decoded) : RgbaImage{};
}

// Two pixels: opaque red and a half-transparent blue.
const Pixels kRgba = {255, 0, 0, 255, 0, 0, 255, 128};

TEST(ImageDecode, LosslessFormatsKeepEveryPixelAndAlpha) {
  struct Case {
    const char* name;
    std::string file;
  };
  // In the palette case the indexes 0 and 1 pick red and blue, and the separate alpha list adds
  // 255 and 128, which gives the same eight bytes as the direct RGBA case.
  const Case cases[] = {
      {"png rgba", make_png(2, 1, 6, 8, kRgba)},
      {"png palette with transparency", make_png(2, 1, 3, 8, {0, 1}, {255, 0, 0, 0, 0, 255}, {255, 128})},
      {"bmp with alpha", encode_bmp_with_alpha(RgbaImage{2, 1, kRgba})},
      {"webp", make_webp(2, 1, {kRgba})},
      {"png written by the clipboard", *encode_png(RgbaImage{2, 1, kRgba})},
  };
  for (const auto& c : cases) {
    RgbaImage image = decode_to_rgba(c.file);
    EXPECT_EQ(image.width, 2u) << c.name;
    EXPECT_EQ(image.height, 1u) << c.name;
    EXPECT_EQ(image.pixels, kRgba) << c.name;
  }
}

// A 1 x 1 BMP of 24 bits per pixel (blue, green, red, one byte of row padding).
const std::string kRgbBmp(
    "BM\x3a\0\0\0\0\0\0\0\x36\0\0\0"
    "\x28\0\0\0\1\0\0\0\1\0\0\0\1\0\x18\0\0\0\0\0\4\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
    "\3\2\1\0",
    58);

TEST(ImageDecode, ConvertsOtherLayoutsToRgba8) {
  struct Case {
    const char* name;
    std::string file;
    Pixels expected;
  };
  // Layouts without alpha come out with 255. Grey is repeated in three channels, so {90, 10}
  // becomes 90, 90, 90, 10. Sixteen-bit samples shrink to eight: 0x8000 gives 128 and 0x0100 gives
  // 1. In the 1-bit case the top two bits of 0x80 are 1 and 0, a white pixel and then a black one.
  // The BMP stores blue first, so 3, 2, 1 is read as 1, 2, 3.
  const Case cases[] = {
      {"grey 8", make_png(2, 1, 0, 8, {0, 200}), {0, 0, 0, 255, 200, 200, 200, 255}},
      {"grey 16 scaled", make_png(2, 1, 0, 16, {0xFF, 0xFF, 0x80, 0x00}),
       {255, 255, 255, 255, 128, 128, 128, 255}},
      {"grey with alpha", make_png(1, 1, 4, 8, {90, 10}), {90, 90, 90, 10}},
      {"rgb 16", make_png(1, 1, 2, 16, {0xFF, 0xFF, 0, 0, 0x01, 0x00}), {255, 0, 1, 255}},
      {"grey 1 bit", make_png(2, 1, 0, 1, {0x80}), {255, 255, 255, 255, 0, 0, 0, 255}},
      {"rgb bmp", kRgbBmp, {1, 2, 3, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_to_rgba(c.file).pixels, c.expected) << c.name;
}

TEST(ImageDecode, JpegIsOpaque) {
  Pixels rgb(8 * 8 * 3);
  // One flat colour keeps the loss from JPEG compression small enough for the tolerance of 3
  // below.
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 40, rgb[i + 2] = 90;
  for (auto file : {make_jpeg(8, 8, 3, rgb), make_jpeg(8, 8, 1, Pixels(64, 77))}) {
    RgbaImage image = decode_to_rgba(file);
    // Grey JPEGs must also have four channels: 8 x 8 x 4 is 256 bytes. The size is asserted so
    // that an empty image cannot pass the loop unnoticed.
    ASSERT_EQ(image.pixels.size(), 8u * 8 * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) ASSERT_EQ(image.pixels[i + 3], 255);
  }
  RgbaImage colour = decode_to_rgba(make_jpeg(8, 8, 3, rgb));
  EXPECT_NEAR(colour.pixels[0], 200, 3);
  EXPECT_NEAR(colour.pixels[1], 40, 3);
  EXPECT_NEAR(colour.pixels[2], 90, 3);
}

TEST(ImageDecode, AnimationsGiveTheirFirstFrame) {
  const Pixels palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  // The first frame uses indexes 0 and 2, red and blue; the second is green throughout, so any
  // trace of it would show in the result.
  RgbaImage gif = decode_to_rgba(make_gif(2, 1, palette, {{0, 2}, {1, 1}}));
  EXPECT_EQ(gif.pixels, (Pixels{255, 0, 0, 255, 0, 0, 255, 255}));

  const Pixels second = {0, 255, 0, 255, 0, 255, 0, 255};
  RgbaImage webp = decode_to_rgba(make_webp(2, 1, {kRgba, second}));
  EXPECT_EQ(webp.pixels, kRgba);
}

TEST(ImageDecode, RecognisedFromLeadingBytesOnly) {
  struct Case {
    std::string bytes;
    const char* error;
  };
  // Signatures containing NUL bytes are given with their length, which a plain literal would cut
  // short. The Avif literal is split before "ftyp" because the f would otherwise be read as
  // another digit of the hex escape.
  const Case cases[] = {
      {"", "The image format could not be determined"},
      {"just some text", "The image format could not be determined"},
      {std::string("II*\0rest", 8), "The image format Tiff is not supported"},
      {std::string("MM\0*rest", 8), "The image format Tiff is not supported"},
      {"DDS |", "The image format Dds is not supported"},
      {std::string("\0\0\1\0\1\0", 6), "The image format Ico is not supported"},
      {"#?RADIANCE\n", "The image format Hdr is not supported"},
      {std::string("\0\0\0\x1c" "ftypavif", 12), "The image format Avif is not supported"},
      {"\x76\x2f\x31\x01....", "The image format OpenExr is not supported"},
      {"qoif....", "The image format Qoi is not supported"},
      {"P6\n1 1\n255\n", "The image format Pnm is not supported"},
      {"farbfeld", "The image format Farbfeld is not supported"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_image(c.bytes);
    ASSERT_FALSE(decoded.ok()) << c.bytes;
    EXPECT_EQ(decoded.error(), c.error);
  }
}

TEST(ImageDecode, SizeLimitIsCheckedFromTheHeader) {
  // 16384 x 16384 RGBA is 1 GiB; the limit is 512 MiB. Nothing but the headers is there.
  std::string gif = make_gif(16384, 16384, {}, {});
  std::string bmp = encode_bmp_with_alpha(RgbaImage{1, 1, {0, 0, 0, 0}});
  // Width and height are stored low byte first at offsets 18 and 22, so the bytes 0x00 and 0x40
  // read as 0x4000, which is 16384.
  bmp[18] = 0, bmp[19] = 0x40, bmp[22] = 0, bmp[23] = 0x40;  // width, height 16384
  std::string webp("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\xff\xff\xff\x1f\0\0\0\0\0\0\0\0\0", 33);

  // At one index byte per pixel, 20000 x 20000 is 400 million bytes and would fit; its refusal
  // shows that the expanded pixels are counted. The largest PNG needs more bytes than 64 bits can
  // count and must still be refused.
  const std::string cases[] = {
      make_png_header_only(16384, 16384, 6, 8),
      make_png_header_only(20000, 20000, 3, 8),
      make_png_header_only(0xFFFFFFFF, 0xFFFFFFFF, 0, 16),
      gif,
      bmp,
      webp,
  };
  for (const auto& bytes : cases) {
    auto decoded = decode_image(bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), "Memory limit exceeded");
  }
  // Just under the limit is decoded as far as the data goes.
  auto small = decode_image(make_png_header_only(8192, 8192, 6, 8));
  // 8192 x 8192 x 4 is 256 MiB, which passes the limit, so the error now comes from the missing
  // pixel data.
  EXPECT_TRUE(small.error().starts_with("Format error decoding Png: ")) << small.error();
}

TEST(ImageDecode, CorruptOrCutOffDataNamesTheFormat) {
  Pixels big(64 * 64 * 4);
  // Random bytes hardly compress, so half of the PNG file ends well inside its pixel data. Without
  // a seed, rand gives the same sequence in each run.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(std::rand());
  Pixels rgb(64 * 64 * 3, 100);
  std::string png = make_png(64, 64, 6, 8, big);
  std::string jpeg = make_jpeg(64, 64, 3, rgb);
  std::string gif = make_gif(2, 1, {}, {{0, 1}});
  std::string webp = make_webp(64, 64, {big});
  std::string bmp = encode_bmp_with_alpha(RgbaImage{64, 64, big});
  struct Case {
    std::string bytes;
    const char* prefix;
  };
  // The shortest pieces hold just enough to recognise the format, such as the 8-byte PNG
  // signature. The BMP stops at byte 20, in the middle of its width field.
  const Case cases[] = {
      {png.substr(0, png.size() / 2), "Format error decoding Png: "},
      {png.substr(0, 8), "Format error decoding Png: "},
      {jpeg.substr(0, jpeg.size() / 2), "Format error decoding Jpeg: "},
      {jpeg.substr(0, 3), "Format error decoding Jpeg: "},
      {gif.substr(0, 14), "Format error decoding Gif: "},
      {webp.substr(0, webp.size() / 2), "Format error decoding WebP: "},
      {bmp.substr(0, 20), "Format error decoding Bmp: "},
  };
  for (const auto& c : cases) {
    auto decoded = decode_image(c.bytes);
    ASSERT_FALSE(decoded.ok()) << c.prefix;
    EXPECT_TRUE(decoded.error().starts_with(c.prefix)) << decoded.error();
  }
}

}  // namespace
}  // namespace tessaloom
