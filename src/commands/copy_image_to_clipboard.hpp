#pragma once
// Decoding an image file and putting it on the system clipboard.

#include <string>

#include "common/platform/clipboard.hpp"
#include "common/result.hpp"

namespace tessaloom {

// Decodes on the blocking pool, then sets the clipboard there in a second job. Start-up hands
// in the desktop's clipboard; tests use their own.
Status copy_image_file_to(const std::string& file_path, Clipboard& clipboard);

}  // namespace tessaloom
