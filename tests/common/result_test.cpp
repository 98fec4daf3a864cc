/*
 * Checks that a Result built from a value reports ok, and one built from a Failure yields its
 * text.
 */
#include "common/result.hpp"

#include <gtest/gtest.h>

using tessaloom::Failure;
using tessaloom::Result;

TEST(Result, HoldsAValueOrAFailureText) {
  Result<std::string> good{std::string("a.png")};
  Result<std::string> bad{Failure{"Invalid file key"}};
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), "a.png");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "Invalid file key");
}
