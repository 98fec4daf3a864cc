#pragma once
// The system clipboard, as the back end uses it: an image goes on it. The desktop shell
// provides the implementation; tests substitute their own.

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace tessaloom {

// 8-bit RGBA, rows from top to bottom, alpha not premultiplied.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's contents with the image; the failure is the clipboard's message.
  virtual Status set_image(const RgbaImage& image) = 0;
};
}  // namespace tessaloom
