/*
 * Checks that versions compare by semantic versioning precedence, that valid texts survive parsing
 * and printing unchanged, and that malformed ones are refused.
 */
#include "common/semantic_version.hpp"

#include <gtest/gtest.h>

using namespace tessaloom;

namespace {

// Reduces the comparison to -1, 0 or 1, since the sign carries the order and the size of the
// number does not matter.
int compare(const char* a, const char* b) {
  auto x = parse_semantic_version(a), y = parse_semantic_version(b);
  EXPECT_TRUE(x && y) << a << " " << b;
  int c = compare_versions(*x, *y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

TEST(SemanticVersion, OrdersByPrecedence) {
  struct Case { const char* a; const char* b; int expected; };
  // Numeric parts compare as numbers, so 10 beats 9 and beta.11 beats beta.2. Build metadata is
  // ignored, a pre-release comes before its release, and a word ranks above a number.
  for (const auto& c : {Case{"0.1.3", "0.1.4", -1}, Case{"0.2.0", "0.1.9", 1},
                        Case{"1.0.0", "0.99.99", 1}, Case{"0.1.10", "0.1.9", 1},
Case{"0.1.3+build.9", "0.1.3", 0},
                        Case{"1.0.0-alpha", "1.0.0", -1}, Case{"1.0.0-alpha.1", "1.0.0-alpha", 1},
                        Case{"1.0.0-alpha.beta", "1.0.0-alpha.1", 1},
                        Case{"1.0.0-beta.11", "1.0.0-beta.2", 1},
                        Case{"1.0.0-rc.1", "1.0.0-beta.11", 1}}) {
    EXPECT_EQ(compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  }
  // Printing must give back the build metadata too, although it has no part in the order.
  for (const char* text : {"0.1.3", "10.20.30-rc.1+b5", "1.0.0-alpha.beta.1",
                           "1.0.0-0.x-y--z", "1.0.0+001.build-7"}) {
    auto version = parse_semantic_version(text);
    ASSERT_TRUE(version) << text;
    EXPECT_EQ(to_string(*version), text);
  }
  // A leading "v" is a tag's spelling, not a version.
  for (const char* bad : {"", "v2.0.0", "V0.1.3", "0.1", "0..3", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3+",
                          "1.2.3-a..b", "1.0.0-01", "1.0.0-alpha.007", "1.0.0-\xc3\xa9",
                          "1.0.0-a b", "1.0.0-a_b", "1.0.0+a..b", "1.0.0+b.", "1.0.0+a+b",
                          "1.0.0+\x01"}) {
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
  }
}

}  // namespace
