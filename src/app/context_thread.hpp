#pragma once
// The configuration thread: the application's built-in context is made from constants on a
// thread of its own with a large stack, and start-up waits for it.

#include <optional>
#include <string>
#include <variant>

#include "common/result.hpp"
#include "shell/app_context.hpp"

namespace tessaloom {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// The thread's body: builds the context from the asset table and writes it into `result`.
void context_thread_closure(shell::EmbeddedAssetTable assets,
                            std::optional<Result<shell::AppContext>>& result);

// Runs context_thread_closure on a new thread with an 8 MiB stack and joins it. A failure to
// create the thread is "unable to create thread with 8MiB stack: <cause>"; a failure inside
// it is the thread's own text.
struct ContextThreadFailure {
  bool thread_not_created = false;
  std::string message;
};
std::variant<shell::AppContext, ContextThreadFailure> build_context_on_thread(
    shell::EmbeddedAssetTable assets);

}  // namespace tessaloom
