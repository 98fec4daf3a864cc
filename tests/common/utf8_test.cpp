#include "common/utf8.hpp"

#include <gtest/gtest.h>

namespace tessaloom {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

std::string replacements(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += kReplacement;
  return out;
}

// Each ill-formed sequence is replaced by its maximal well-formed prefix: one U+FFFD for a
// cut-off sequence, one per byte where the second byte is already out of range.
TEST(Utf8, RepairsIllFormedTextByMaximalPrefixes) {
  struct Case { std::string input; std::string expected; };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xF0\x9F\x98", "a" + replacements(1)},           // cut-off four-byte sequence
      {"\xE0\x80\x80", replacements(3)},                   // overlong
      {"\xED\xA0\x80x", replacements(3) + "x"},            // surrogate half
      {"\xF4\x90\x80\x80", replacements(4)},               // past U+10FFFF
      {"\xC0\xAF", replacements(2)},                       // never a lead byte
      {"\x80z", replacements(1) + "z"},                    // lone continuation byte
      {"\xE2\x82", replacements(1)},                       // cut-off at the end of the text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.input), c.expected) << c.input;
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.input;
  }
}

}  // namespace
}  // namespace tessaloom
