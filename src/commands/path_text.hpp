#pragma once
// Paths as the commands report them: the path's bytes as UTF-8 text, where a byte sequence
// that is not UTF-8 becomes U+FFFD. Nothing is normalised.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/utf8.hpp"

namespace tessaloom {

inline std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

}  // namespace tessaloom
