/*
 * Keeps a sliding one-minute record of process ends to choose between reloading and giving up.
 */
#include "shell/web_process_recovery.hpp"

namespace tessaloom::shell {
namespace {

constexpr auto kWindow = std::chrono::minutes(1);
constexpr std::size_t kMostReloadsInWindow = 2;  // the third end within the window gives up

}  // namespace

// An end exactly one minute old is dropped: ends at 0, 30 and 60 s reload, at 0, 30 and 59 s give
// up.
AfterTermination WebProcessRecovery::on_terminated(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= kWindow) recent_.pop_front();
  recent_.push_back(now);
  if (recent_.size() > kMostReloadsInWindow) {
    notice_pending_ = false;
    return AfterTermination::give_up;
  }
  notice_pending_ = true;
  return AfterTermination::reload;
}

bool WebProcessRecovery::take_reload_notice() {
  const bool pending = notice_pending_;
  notice_pending_ = false;
  return pending;
}

}  // namespace tessaloom::shell
