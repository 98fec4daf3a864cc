/*
 * Walks text one UTF-8 sequence at a time, a sequence length of 0 marking bytes that are not
 * valid.
 */
#include "commands/path_text.hpp"

#include "common/utf8.hpp"

namespace tessaloom {

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (std::size_t length = utf8_sequence_length(bytes, i); length > 0) {
      text.append(bytes.substr(i, length));
      i += length;
    } else {
      // These three bytes are U+FFFD, one for each invalid stretch, so the result can outgrow the
      // reserve: a lone FF byte becomes three.
      text.append("\xEF\xBF\xBD");
      i += utf8_invalid_length(bytes, i);
    }
  }
  return text;
}

}  // namespace tessaloom
