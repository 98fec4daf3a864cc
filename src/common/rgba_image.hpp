#pragma once
// An image as pixels, the form in which images travel between the back end and the desktop.

#include <cstdint>
#include <vector>

namespace tessaloom {

// 8-bit RGBA, rows from top to bottom, alpha not premultiplied.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

}  // namespace tessaloom
