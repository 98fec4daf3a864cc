/*
 * Checks base64 decoding against fixed texts with exact bytes or exact fault texts, and by a round
 * trip through the encoder. The fault table also fixes which fault wins when a text has several.
 */
#include "common/base64.hpp"

#include <gtest/gtest.h>

namespace tessaloom {
namespace {

TEST(Base64, DecodesCanonicalText) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  const Case cases[] = {
      {"", ""},         {"QQ==", "A"},         {"QUI=", "AB"},
      {"QUJD", "ABC"},  {"QUJDRA==", "ABCD"},  {"+/8=", std::string("\xfb\xff", 2)},
  };
  for (const auto& c : cases) {
    auto decoded = base64_decode(c.text);
    ASSERT_TRUE(decoded.ok()) << c.text << ": " << decoded.error();
    EXPECT_EQ(*decoded, c.bytes) << c.text;
  }

  // Stepping by 7 visits every byte value once in 256 steps, and 256 leaves 1 when divided by 3,
  // so over three rounds each value falls in each place of a three-byte group. The 769 bytes leave
  // one over, which forces padding.
  std::string all;
  for (int i = 0; i < 256 * 3 + 1; ++i) all.push_back(static_cast<char>(i * 7));
  EXPECT_EQ(*base64_decode(base64_encode(all)), all);
}

TEST(Base64, ReportsTheFirstFault) {
  struct Case {
    const char* text;
    const char* fault;
  };
  // A bad symbol is reported ahead of a bad length, as "=" shows. In "QR==", R stands for 17,
  // binary 010001, whose low four bits belong to no byte and must be zero.
  const Case cases[] = {
      {"QQ", "Invalid padding"},
      {"QQ=", "Invalid padding"},
      {"QUJDRA=", "Invalid padding"},
      {"QUJD\nQ==", "Invalid symbol 10, offset 4."},
      {"QUJD\n", "Invalid symbol 10, offset 4."},
      {"QU D", "Invalid symbol 32, offset 2."},
      {"QQ==QQ==", "Invalid symbol 61, offset 2."},
      {"Q===", "Invalid symbol 61, offset 1."},
      {"=", "Invalid symbol 61, offset 0."},
      {"QQ=A", "Invalid symbol 61, offset 2."},
      {"QUJ-", "Invalid symbol 45, offset 3."},
      {"Q", "Invalid input length: 1"},
      {"QUJDR", "Invalid input length: 5"},
      {"QR==", "Invalid last symbol 82, offset 1."},
      {"QUJDRB==", "Invalid last symbol 66, offset 5."},
      {"QUF=", "Invalid last symbol 70, offset 2."},
  };
  for (const auto& c : cases) {
    auto decoded = base64_decode(c.text);
    ASSERT_FALSE(decoded.ok()) << c.text;
    EXPECT_EQ(decoded.error(), c.fault) << c.text;
  }
}

}  // namespace
}  // namespace tessaloom
