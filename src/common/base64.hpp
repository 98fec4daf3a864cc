#pragma once
// Strict base64 (RFC 4648, standard alphabet, "=" padding required, no blanks, unused bits of
// the last symbol zero). Failures name the first fault found, e.g. "Invalid symbol 10, offset 4."

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace tessaloom {

// The decoded bytes, or the fault: "Invalid symbol <byte>, offset <i>.", "Invalid input
// length: <n>", "Invalid last symbol <byte>, offset <i>." or "Invalid padding".
Result<std::string> base64_decode(std::string_view text);

std::string base64_encode(std::string_view bytes);

}  // namespace tessaloom
