/*
 * Turns %XY escapes into bytes in one left-to-right pass that does not look at its own output
 * again, so "%2541" becomes "%41" and not "A".
 */
#include "common/percent_decoding.hpp"

namespace tessaloom {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the escape at text[at], or -1 when text[at] does not start one.
int escaped_byte(std::string_view text, std::size_t at) {
  // Both digits must lie inside the text: for "a%4" with at = 1, at + 2 equals the size 3, so this
  // is no escape.
  if (text[at] != '%' || at + 2 >= text.size()) return -1;
  int high = hex_value(text[at + 1]), low = hex_value(text[at + 2]);
  // "%2F" gives 2 * 16 + 15 = 47, the byte of "/".
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

std::string percent_decode_lenient(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (int byte = escaped_byte(text, at); byte >= 0) {
      out.push_back(static_cast<char>(byte));
      at += 2;
    } else {
      out.push_back(text[at]);
    }
  }
  return out;
}

std::optional<std::string> percent_decode_strict(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      out.push_back(text[at]);
      continue;
    }
    int byte = escaped_byte(text, at);
    if (byte < 0) return std::nullopt;
    out.push_back(static_cast<char>(byte));
    at += 2;
  }
  return out;
}

}  // namespace tessaloom
