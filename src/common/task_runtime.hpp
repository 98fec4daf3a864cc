#pragma once
// The back end's async runtime. Command tasks and blocking jobs run on elastic thread pools:
// a job never waits behind a slow or stalled one, because a pool starts another thread
// whenever every worker is busy, and idle workers retire after a while. An exception that
// escapes a job is caught and reported on standard error; it never ends the process.

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "common/result.hpp"

namespace tessaloom {

class TaskPool {
 public:
  using Job = std::function<void()>;

  // `max_threads` bounds the threads alive at once; jobs beyond it wait their turn.
  TaskPool(std::string name, std::size_t max_threads, std::chrono::milliseconds idle_timeout);
  ~TaskPool();  // waits for running jobs; queued jobs still run first
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void submit(Job job);

  // Threads alive now (busy or idle); for tests and diagnostics.
  std::size_t thread_count() const;

 struct State;

 private:
  std::shared_ptr<State> state_;
};

// The pool for command tasks: fire and forget.
void spawn_task(std::function<void()> job);

// The pool for blocking work (files, decoding, the system clipboard).
void spawn_blocking(std::function<void()> job);

template <class T>
struct is_result : std::false_type {};
template <class T>
struct is_result<Result<T>> : std::true_type {};

// Runs `job` on the blocking pool and waits for it. A Result from the job is passed through;
// any other return value is wrapped (void gives Status). An escaping exception becomes a
// Failure with its message.
template <class F>
auto run_blocking(F&& job) {
  using Returned = std::invoke_result_t<F&>;
  using Answer = std::conditional_t<is_result<Returned>::value, Returned,
                                    std::conditional_t<std::is_void_v<Returned>, Status, Result<Returned>>>;
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  spawn_blocking([promise, job = std::forward<F>(job)]() mutable {
    try {
      if constexpr (std::is_void_v<Returned>) {
        job();
        promise->set_value(success());
      } else {
        promise->set_value(Answer(job()));
      }
    } catch (const std::exception& error) {
      promise->set_value(Answer(Failure{error.what()}));
    } catch (...) {
      promise->set_value(Answer(Failure{"unknown error"}));
    }
  });
  return future.get();
}

}  // namespace tessaloom
