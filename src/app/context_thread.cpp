/*
 * Builds the application context on a joined pthread whose stack size is set explicitly. The job
 * struct lives on the caller's stack and carries the asset table in and the result out. The join
 * orders the thread's write before the caller's read, so no lock is needed.
 */
#include "app/context_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace tessaloom {
namespace {

struct ContextJob {
  shell::EmbeddedAssetTable assets;
  std::optional<Result<shell::AppContext>> result;
};

void* context_thread_main(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "app-context");
  context_thread_closure(job->assets, job->result);
  return nullptr;
}

}  // namespace

void context_thread_closure(shell::EmbeddedAssetTable assets,
                            std::optional<Result<shell::AppContext>>& result) {
  result.emplace(shell::build_generated_context(assets));
}

std::variant<shell::AppContext, ContextThreadFailure> build_context_on_thread(
    shell::EmbeddedAssetTable assets) {
  ContextJob job{assets, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  // The pthread attribute and create calls return an error number, so a refused stack size skips
  // creation and reaches strerror through the same variable.
  if (error == 0) error = pthread_create(&thread, &attributes, &context_thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0)
    return ContextThreadFailure{true, std::string("unable to create thread with 8MiB stack: ") +
                                          std::strerror(error)};
  pthread_join(thread, nullptr);
  // An empty optional means the body never stored anything; an engaged one may still hold a
  // failure.
  if (!job.result) return ContextThreadFailure{false, "the context thread ended without a result"};
  if (!*job.result) return ContextThreadFailure{false, job.result->error()};
  return std::move(*job.result).value();
}

}  // namespace tessaloom
