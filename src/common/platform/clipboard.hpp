#pragma once
// The system clipboard, as the back end uses it: an image goes on it. The desktop shell
// provides the implementation; tests substitute their own.

#include "common/result.hpp"
#include "common/rgba_image.hpp"

namespace tessaloom {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's contents with the image; the failure is the clipboard's message.
  virtual Status set_image(const RgbaImage& image) = 0;
};

}  // namespace tessaloom
