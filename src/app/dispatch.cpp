/*
 * Looks a call up by name, runs its row and hands over the answer, on the calling thread or in a
 * spawned task according to the row's mode. Exceptions from a body become failure answers, and
 * exceptions from the answer callback are logged to stderr. call_command waits on a promise to
 * make the same path synchronous.
 */
#include "app/dispatch.hpp"

#include <cstdio>
#include <future>
#include <memory>

#include "common/task_runtime.hpp"
#include "app/command_table.hpp"

namespace tessaloom {
namespace {

// A body that throws still answers its call, with a text; the process carries on.
CommandAnswer run_guarded(const CommandRow& row, const IpcArguments& args) {
  try {
    return row.run(args);
  } catch (const std::exception& error) {
    return failure_answer("Command " + row.name + " failed: " + error.what());
  } catch (...) {
    return failure_answer("Command " + row.name + " failed");
  }
}

// The answer has already been moved into the callback when it throws, so the failure is logged and
// no second answer is tried.
void deliver(IpcCall& call, CommandAnswer answer) {
  try {
    call.answer(std::move(answer));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tessaloom: could not answer %s: %s\n", call.name.c_str(), error.what());
  } catch (...) {
    std::fprintf(stderr, "tessaloom: could not answer %s\n", call.name.c_str());
  }
}

}  // namespace

bool dispatch_command(IpcCall call, const CommandTable& table) {
  const CommandRow* row = table.find(call.name);
  if (row == nullptr) return false;
  if (row->mode == CommandMode::immediate) {
    deliver(call, run_guarded(*row, call.args));
    return true;
  }
  // Not awaited, not kept: the task owns the call (and its own copy of the row) until it has
  // answered it.
  spawn_task([row = *row, call = std::move(call)]() mutable { deliver(call, run_guarded(row, call.args)); });
  return true;
}

bool dispatch_command(IpcCall call) { return dispatch_command(std::move(call), command_table()); }

std::optional<CommandAnswer> call_command(std::string_view name, std::string_view args_json,
                                          const CommandTable& table) {
  // Checked before parsing, so an unknown name gives nullopt even with malformed arguments. The
  // wait below also depends on it: `answered` keeps the promise alive here, so without a row to
  // answer, get() would block forever.
  if (table.find(name) == nullptr) return std::nullopt;
  auto args = parse_json_strict(args_json, kJsonMaxDepth);
  if (!args.ok()) return failure_answer("invalid JSON arguments: " + args.error());
  // std::promise is move-only; sharing it keeps the callback copyable.
  auto answered = std::make_shared<std::promise<CommandAnswer>>();
  auto answer = answered->get_future();
  dispatch_command(IpcCall{std::string(name), std::move(args).value(),
                           [answered](CommandAnswer reply) { answered->set_value(std::move(reply)); }},
                   table);
  return answer.get();
}

std::optional<CommandAnswer> call_command(std::string_view name, std::string_view args_json) {
  return call_command(name, args_json, command_table());
}

}  // namespace tessaloom
