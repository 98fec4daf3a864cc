#include "commands/copy_image_to_clipboard.hpp"

namespace tessaloom {

Status copy_image_to_clipboard(const std::string&) {
  return Failure{"Copying images is not available in this build"};
}

}  // namespace tessaloom
