#pragma once
// The back end's IPC handler. The shell hands every non-"plugin:" call here, in the shape it
// owns (shell/ipc_call.hpp).

#include <optional>
#include <string>
#include <string_view>

#include "shell/ipc_call.hpp"

namespace tessaloom {

class CommandTable;

// true: handled (answered now or by a task); false: not a back-end command, the call is
// released unanswered and the shell rejects it with "Command <name> not found".
// Never blocks: a task command's call moves into a task of its own and dispatch returns.
bool dispatch_command(IpcCall call);

// The same against a table of the caller's own (tests).
bool dispatch_command(IpcCall call, const CommandTable& table);

// Dispatches `name` with the arguments parsed from `args_json` and waits for the answer;
// nullopt when the name is not handled. Arguments that are not JSON are answered with a
// failure text. For tests and tools: it blocks the calling thread.
std::optional<CommandAnswer> call_command(std::string_view name, std::string_view args_json);
std::optional<CommandAnswer> call_command(std::string_view name, std::string_view args_json,
                                          const CommandTable& table);

}  // namespace tessaloom
