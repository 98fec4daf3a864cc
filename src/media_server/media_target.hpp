#pragma once
// Turns the raw request target of a media URL back into the file path it names.

#include <string>
#include <string_view>

namespace tessaloom {

// The whole target (a "?" or "#" is part of the path), minus one leading "/", percent-decoded
// and read as UTF-8.
std::string media_path_from_target(std::string_view target);

}  // namespace tessaloom
