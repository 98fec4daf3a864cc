/*
 * Hands feed text written in the test to select_update and checks its three outcomes: an update to
 * offer, a successful but empty result when the release is not newer, and an error when the feed
 * cannot be used. No network or file is involved.
 */
#include "shell/plugins/updater/update_manifest.hpp"

#include <gtest/gtest.h>

using namespace tessaloom::updater;

namespace {

// Both arguments are pasted in unescaped, so platforms must be a complete JSON object. The \n in
// the raw string stays two characters here and becomes a line break only when the feed is parsed.
std::string feed(const std::string& version, const std::string& platforms) {
  return R"({"version":")" + version + R"(","notes":"Faster canvas\nFixes","pub_date":"2026-12-01T00:00:00Z","platforms":)" +
         platforms + "}";
}

const std::string kLinux =
    R"({"linux-x86_64":{"url":"https://example.invalid/t.tar.gz","signature":"c2ln"}})";

TEST(UpdateFeed, OffersOnlyANewerReleaseForThisPlatform) {
  auto newer = select_update(feed("0.2.0", kLinux), "0.1.3");
  ASSERT_TRUE(newer.ok()) << newer.error();
  ASSERT_TRUE(newer->has_value());
  const auto& update = **newer;
  EXPECT_EQ(update.version, "0.2.0");
  EXPECT_EQ(update.current_version, "0.1.3");
  EXPECT_EQ(update.download_url, "https://example.invalid/t.tar.gz");
  EXPECT_EQ(update.body, "Faster canvas\nFixes");
  auto record = update_to_json(update, 7);
  EXPECT_EQ(record["available"], true);
  EXPECT_EQ(record["rid"], 7);
  EXPECT_EQ(record["date"], "2026-12-01T00:00:00Z");

  // A pre-release sorts before its release, so 0.1.3-beta.1 counts as older than 0.1.3.
  for (const char* same_or_older : {"0.1.3", "0.1.2", "0.1.3-beta.1"}) {
    auto none = select_update(feed(same_or_older, kLinux), "0.1.3");
    ASSERT_TRUE(none.ok()) << same_or_older;
    EXPECT_FALSE(none->has_value()) << same_or_older;
  }
}

TEST(UpdateFeed, RefusesFeedsItCannotUse) {
  EXPECT_FALSE(select_update("<html>", "0.1.3").ok());
  EXPECT_FALSE(select_update(R"({"platforms":{}})", "0.1.3").ok());
  EXPECT_FALSE(select_update(feed("0.2.0", R"({"windows-x86_64":{"url":"u","signature":"s"}})"),
                             "0.1.3").ok());
  EXPECT_FALSE(select_update(feed("0.2.0", R"({"linux-x86_64":{"url":"u"}})"), "0.1.3").ok());
  EXPECT_FALSE(select_update(feed("0.2.0", R"({"linux-x86_64":{"signature":"s"}})"), "0.1.3").ok());

  // Nesting far past the limit is refused, not followed until the stack runs out.
  const std::size_t depth = 60000;
  // The brackets balance and the insertion after the opening brace ends in a comma, so depth is
  // the only reason to refuse this feed.
  std::string deep = std::string(depth, '[') + std::string(depth, ']');
  std::string nested = feed("0.2.0", kLinux);
  nested.insert(1, R"("extra":)" + deep + ",");
  EXPECT_EQ(select_update(nested, "0.1.3").error(), "Could not read the update feed: recursion limit exceeded");
}

}  // namespace
