#pragma once
// Turns the raw request target of a media URL back into the file path it names.

#include <string>
#include <string_view>

namespace tessaloom {

// "%XX" (either case) becomes its byte; any other "%" and every "+" pass through unchanged.
std::string percent_decode(std::string_view text);

// Reads bytes as UTF-8, replacing each invalid sequence (its maximal valid prefix, or one
// byte) by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The whole target (a "?" or "#" is part of the path), minus one leading "/", percent-decoded
// and read as UTF-8.
std::string media_path_from_target(std::string_view target);

}  // namespace tessaloom
