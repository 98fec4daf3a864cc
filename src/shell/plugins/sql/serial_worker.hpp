#pragma once
// A thread of its own that runs jobs one after the other, in the order posted. Each database
// connection of the SQL plug-in lives on one, so a slow query never holds up the window.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tessaloom {

class SerialWorker {
 public:
  SerialWorker();
  // Runs the jobs already posted, then ends the thread. Never destroy a worker from one of
  // its own jobs.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tessaloom
