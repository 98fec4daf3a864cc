#pragma once
// What the window does when its web content process ends under it (killed, out of memory, a
// crash): reload the app page so the user loses at most the last unsaved edits, and say so once
// after the reload; after three ends within a minute, stop reloading and show a plain message.

#include <chrono>
#include <deque>
#include <string_view>

namespace tessaloom::shell {

inline constexpr std::string_view kReloadedNotice =
    "The page stopped unexpectedly and was loaded again. Changes made in the last moments before may be lost.";
inline constexpr std::string_view kCrashLoopMessage =
    "The page stopped unexpectedly three times within a minute, so it was not loaded again. "
    "Close Tessaloom and start it again to continue.";

enum class AfterTermination { reload, give_up };

class WebProcessRecovery {
 public:
  using Clock = std::chrono::steady_clock;

  // Called when the web process ended; says whether to load the page again.
  AfterTermination on_terminated(Clock::time_point now);
  // Called when a page load finished; true once after each recovering reload: show the notice.
  bool take_reload_notice();

 private:
  std::deque<Clock::time_point> recent_;
  bool notice_pending_ = false;
};

}  // namespace tessaloom::shell
