/*
 * Walks bytes sequence by sequence with the header's helpers; each step advances at least one
 * byte, so both loops end.
 */
#include "common/utf8.hpp"

namespace tessaloom {

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8_sequence_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    if (std::size_t length = utf8_sequence_length(bytes, at)) {
      out.append(bytes.substr(at, length));
      at += length;
    } else {
      // E2 82 41 gives one U+FFFD for its first two bytes, then "A".
      out.append("\xEF\xBF\xBD");
      at += utf8_invalid_length(bytes, at);
    }
  }
  return out;
}

}  // namespace tessaloom
