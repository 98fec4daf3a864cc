#pragma once
// The GTK main loop as a queue of jobs: every GTK and WebKit call happens on the main thread.

#include <functional>

namespace tessaloom::shell::gtk {

// Queues a job on the main loop behind every job queued before it, so replies and channel
// messages reach the page in the order they were sent, whichever thread sends them.
void post_to_main(std::function<void()> job);

}  // namespace tessaloom::shell::gtk
