/*
 * Checks when a page is reloaded after its web process ends and when reloading stops, and that a
 * reload leaves exactly one notice to collect. Times are passed in as offsets from a start, so
 * nothing waits.
 */
#include "shell/web_process_recovery.hpp"

#include <gtest/gtest.h>

namespace tessaloom::shell {
namespace {

using namespace std::chrono_literals;
using Clock = WebProcessRecovery::Clock;

TEST(WebProcessRecovery, ReloadsUntilThreeEndsFallWithinAMinute) {
  struct Case {
    const char* name;
    std::vector<Clock::duration> ends;  // since the start
    AfterTermination last;
  };
  // Only ends within the last minute count. In "three spread out" the first is 61 seconds old when
  // the third comes, which leaves two; in "many, but slowly" any three in a row span 70 seconds.
  const Case cases[] = {
      {"one end", {0s}, AfterTermination::reload},
      {"two in a minute", {0s, 30s}, AfterTermination::reload},
      {"three in a minute", {0s, 10s, 59s}, AfterTermination::give_up},
      {"three spread out", {0s, 40s, 61s}, AfterTermination::reload},
      {"many, but slowly", {0s, 35s, 70s, 105s, 140s}, AfterTermination::reload},
      {"a burst after a quiet spell", {0s, 120s, 121s, 122s}, AfterTermination::give_up},
  };
  for (const auto& c : cases) {
    WebProcessRecovery recovery;
    const auto start = Clock::now();
    AfterTermination last{};
    for (auto at : c.ends) last = recovery.on_terminated(start + at);
    EXPECT_EQ(last, c.last) << c.name;
  }
}

TEST(WebProcessRecovery, TheNoticeComesOnceAfterAReloadAndNeverAfterGivingUp) {
  WebProcessRecovery recovery;
  const auto start = Clock::now();
  EXPECT_FALSE(recovery.take_reload_notice()) << "an ordinary load";
  ASSERT_EQ(recovery.on_terminated(start), AfterTermination::reload);
  EXPECT_TRUE(recovery.take_reload_notice());
  EXPECT_FALSE(recovery.take_reload_notice()) << "once";
  // This second end asks for a reload and leaves a notice pending. Giving up on the third must
  // discard it.
  recovery.on_terminated(start + 1s);
  ASSERT_EQ(recovery.on_terminated(start + 2s), AfterTermination::give_up);
  EXPECT_FALSE(recovery.take_reload_notice());
}

}  // namespace
}  // namespace tessaloom::shell
