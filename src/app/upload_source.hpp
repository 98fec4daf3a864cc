#pragma once
// Which local files media_upload_copy_from_path may copy into Uploads, where the asset
// protocol, the media server and the file-system plug-in then serve them: a file the user chose
// in the file dialog in this launch, or one inside the file-system plug-in's scope (the
// Documents folder and everything below it). Anything else (/etc/shadow, /proc/self/environ) is
// refused before it is opened.

#include <filesystem>
#include <string_view>

#include "common/result.hpp"

namespace tessaloom {

inline constexpr const char* kUploadSourceRefused =
    "Source file not allowed: choose it in the file dialog or keep it in the Documents folder";

// The path with its links followed, when it may be copied; "Source file not found" for a path
// holding a NUL or one that does not resolve, kUploadSourceRefused for one outside.
Result<std::filesystem::path> allowed_upload_source(std::string_view source_path);

}  // namespace tessaloom
