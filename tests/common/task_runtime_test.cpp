#include "common/task_runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using tessaloom::Result;
using tessaloom::run_blocking;
using tessaloom::spawn_task;
using tessaloom::TaskPool;

TEST(TaskPool, GrowsSoThatEveryJobRunsWhileOthersAreStalled) {
  constexpr int kJobs = 40;
  TaskPool pool("test", 64, 10s);
  std::latch all_running(kJobs);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (int i = 0; i < kJobs; ++i) {
    pool.submit([&, released] {
      all_running.count_down();
      released.wait();
    });
  }
  all_running.wait();  // hangs (and the test times out) if any job waited behind another
  EXPECT_EQ(pool.thread_count(), static_cast<std::size_t>(kJobs));
  release.set_value();
}

TEST(TaskPool, AJobThatThrowsLeavesThePoolWorking) {
  TaskPool pool("test", 4, 10s);
  std::promise<int> after;
  pool.submit([] { throw std::runtime_error("boom"); });
  pool.submit([] { throw 42; });
  pool.submit([&] { after.set_value(7); });
  EXPECT_EQ(after.get_future().get(), 7);
}

// Polls until `holds` or five seconds have passed. The bound is far above the pools' idle
// timeouts here; it only turns a hang into a failure that says what did not happen.
template <class Condition>
bool eventually(Condition holds) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(TaskPool, IdleWorkersRetireAndNewWorkIsStillServed) {
  TaskPool pool("test", 8, 1ms);
  std::latch done(3);
  for (int i = 0; i < 3; ++i) pool.submit([&] { done.count_down(); });
  done.wait();
  ASSERT_TRUE(eventually([&] { return pool.thread_count() == 0; })) << "idle workers never retired";

  // Shared with the job, which may still run after a failed check has ended the test.
  auto again = std::make_shared<std::promise<void>>();
  pool.submit([again] { again->set_value(); });
  EXPECT_EQ(again->get_future().wait_for(5s), std::future_status::ready)
      << "no worker took new work once the idle ones had retired";
}

TEST(TaskPool, BeyondTheThreadBoundJobsQueueAndAllRun) {
  TaskPool pool("test", 2, 10s);
  std::atomic<int> ran{0};
  std::latch done(20);
  for (int i = 0; i < 20; ++i) pool.submit([&] {
      ++ran;
      done.count_down();
    });
  done.wait();
  EXPECT_EQ(ran.load(), 20);
  EXPECT_LE(pool.thread_count(), 2u);
}

TEST(RunBlocking, GivesTheJobsResultOrItsExceptionAsAFailure) {
  EXPECT_EQ(run_blocking([] { return 5; }).value(), 5);
  EXPECT_TRUE(run_blocking([] {}).ok());

  Result<int> passed = run_blocking([]() -> Result<int> { return tessaloom::Failure{"Invalid image"}; });
  ASSERT_FALSE(passed.ok());
  EXPECT_EQ(passed.error(), "Invalid image");

  auto thrown = run_blocking([]() -> int { throw std::runtime_error("decoder crashed"); });
  ASSERT_FALSE(thrown.ok());
  EXPECT_EQ(thrown.error(), "decoder crashed");
}

TEST(SpawnTask, RunsOnAnotherThread) {
  std::promise<std::thread::id> ran_on;
  spawn_task([&] { ran_on.set_value(std::this_thread::get_id()); });
  EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
}
