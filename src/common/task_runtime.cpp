#include "common/task_runtime.hpp"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tessaloom {

// Shared with the workers, so a worker that retires late never touches a destroyed pool.
struct TaskPool::State {
  std::string name;
  std::size_t max_threads;
  std::chrono::milliseconds idle_timeout;

  mutable std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable all_gone;
  std::deque<Job> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;
  bool stopping = false;
};

namespace {

void run_guarded(const std::string& pool_name, const TaskPool::Job& job) {
  try {
    job();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tessaloom: a %s job failed: %s\n", pool_name.c_str(), error.what());
  } catch (...) {
    std::fprintf(stderr, "tessaloom: a %s job failed with an unknown error\n", pool_name.c_str());
  }
}

void worker_loop(std::shared_ptr<TaskPool::State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    ++state->idle;
    bool woke = state->work_ready.wait_for(lock, state->idle_timeout,
                                           [&] { return !state->queue.empty() || state->stopping; });
    --state->idle;
    if (!woke || state->queue.empty()) break;  // idle too long, or stopping with nothing left
    TaskPool::Job job = std::move(state->queue.front());
    state->queue.pop_front();
    lock.unlock();
    run_guarded(state->name, job);
    job = nullptr;  // release captures outside the lock
    lock.lock();
  }
  --state->threads;
  if (state->threads == 0) state->all_gone.notify_all();
}

}  // namespace

TaskPool::TaskPool(std::string name, std::size_t max_threads, std::chrono::milliseconds idle_timeout)
    : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
  state_->max_threads = max_threads == 0 ? 1 : max_threads;
  state_->idle_timeout = idle_timeout;
}

TaskPool::~TaskPool() {
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  state_->work_ready.notify_all();
  state_->all_gone.wait(lock, [&] { return state_->threads == 0; });
}

void TaskPool::submit(Job job) {
  std::unique_lock lock(state_->mutex);
  state_->queue.push_back(std::move(job));
  // Every queued job needs an idle worker of its own; otherwise start one.
  if (state_->queue.size() <= state_->idle || state_->threads >= state_->max_threads) {
    state_->work_ready.notify_one();
    return;
  }
  try {
    std::thread(worker_loop, state_).detach();
    ++state_->threads;
  } catch (const std::system_error& error) {
    // The job stays queued: a busy worker that frees up, or the next submit, takes it.
    std::fprintf(stderr, "tessaloom: could not start a %s thread: %s\n", state_->name.c_str(), error.what());
  }
}

std::size_t TaskPool::thread_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

namespace {

// Never destroyed: detached workers may outlive static destruction at exit.
TaskPool& task_pool() {
  static TaskPool* pool = new TaskPool("task", 512, std::chrono::seconds(10));
  return *pool;
}

TaskPool& blocking_pool() {
  static TaskPool* pool = new TaskPool("blocking", 512, std::chrono::seconds(10));
  return *pool;
}

}  // namespace

void spawn_task(std::function<void()> job) { task_pool().submit(std::move(job)); }

void spawn_blocking(std::function<void()> job) { blocking_pool().submit(std::move(job)); }

}  // namespace tessaloom
