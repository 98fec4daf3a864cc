#pragma once
// Paths as the commands report them: the path's bytes as UTF-8 text, where a byte sequence
// that is not UTF-8 becomes U+FFFD. Nothing is normalised.

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaloom {

bool is_valid_utf8(std::string_view text);
std::string lossy_utf8(std::string_view bytes);
inline std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace tessaloom
