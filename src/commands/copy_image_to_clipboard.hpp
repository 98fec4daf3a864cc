#pragma once
// Decoding an image file and putting it on the system clipboard.

#include <string>

#include "common/result.hpp"

namespace tessaloom {

Status copy_image_to_clipboard(const std::string& file_path);

}  // namespace tessaloom
