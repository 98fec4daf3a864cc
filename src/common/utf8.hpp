#pragma once
// UTF-8 well-formedness (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF).

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaloom {

namespace utf8_detail {

// What a lead byte asks of the bytes after it: the sequence's length (0 when the byte cannot
// start a multi-byte sequence) and the allowed range of the second byte.
struct LeadShape {
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
};

inline LeadShape lead_shape(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return {};
}

// How many bytes from text[at] (the lead included) fit the shape before the first that does not.
inline std::size_t fitting_prefix(std::string_view text, std::size_t at, LeadShape shape) {
  std::size_t taken = 1;
  while (taken < shape.length && at + taken < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + taken]);
    const bool fits = taken == 1 ? (next >= shape.low && next <= shape.high) : (next >= 0x80 && next <= 0xBF);
    if (!fits) break;
    ++taken;
  }
  return taken;
}

}  // namespace utf8_detail

// Length of the well-formed sequence that starts at text[at], or 0 when it is not one.
inline std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  const auto shape = utf8_detail::lead_shape(lead);
  if (shape.length == 0) return 0;
  return utf8_detail::fitting_prefix(text, at, shape) == shape.length ? shape.length : 0;
}

// For an ill-formed sequence at text[at]: how many bytes one U+FFFD replaces (the maximal
// prefix of a well-formed sequence, at least one byte).
inline std::size_t utf8_invalid_length(std::string_view text, std::size_t at) {
  const auto shape = utf8_detail::lead_shape(static_cast<unsigned char>(text[at]));
  if (shape.length == 0) return 1;
  return utf8_detail::fitting_prefix(text, at, shape);
}

// The code point of one well-formed sequence.
inline char32_t utf8_decode(std::string_view sequence) {
  auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(sequence[k])); };
  switch (sequence.size()) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

// Whether the whole text is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD; valid text is unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tessaloom
