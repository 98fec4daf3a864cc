#pragma once
// The back end's IPC handler. The shell hands every non-"plugin:" call here; the seam is plain
// data (name, parsed arguments, an answer callback) so tests drive it without a window.

#include <functional>
#include <string>
#include <variant>

#include "common/json.hpp"

namespace tessaloom {

// A call's arguments: normally a parsed JSON object; the shell can also deliver raw bytes.
struct RawBytes {
  std::string bytes;
};
using IpcArguments = std::variant<Json, RawBytes>;

// The one answer of a call: ok = the page's promise resolves with the JSON text;
// otherwise it is rejected with the JSON value in `json` (a JSON string for back-end failures).
struct CommandAnswer {
  bool ok = false;
  std::string json;
};
using AnswerFn = std::function<void(CommandAnswer)>;

struct IpcCall {
  std::string name;
  IpcArguments args;
  AnswerFn answer;  // called exactly once, from any thread
};

// true: handled (answered now or by a task); false: not a back-end command, the call is
// released unanswered and the shell rejects it with "Command <name> not found".
bool dispatch_command(IpcCall call);

}  // namespace tessaloom
