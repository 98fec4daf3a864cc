#pragma once
// Percent-decoding of URL paths into raw bytes (the result need not be UTF-8).

#include <optional>
#include <string>
#include <string_view>

namespace tessaloom {

// "%XY" with two hex digits becomes that byte; any other "%" stays as it is.
std::string percent_decode_lenient(std::string_view text);

// As above, but a "%" without two hex digits after it makes the whole text invalid.
std::optional<std::string> percent_decode_strict(std::string_view text);

}  // namespace tessaloom
