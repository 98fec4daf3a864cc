#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding). Decoding is strict (padding required, no
// blanks, unused bits of the last symbol zero) and names the first fault found, e.g. "Invalid
// symbol 10, offset 4.", which libsodium's decoder cannot say; encoding is libsodium's.

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace tessaloom {

// The decoded bytes, or the fault: "Invalid symbol <byte>, offset <i>.", "Invalid input
// length: <n>", "Invalid last symbol <byte>, offset <i>." or "Invalid padding".
Result<std::string> base64_decode(std::string_view text);

std::string base64_encode(std::string_view bytes);

}  // namespace tessaloom
