#pragma once
// The shape of a call that the shell hands on to the application's own commands. The shell
// owns it; the application's dispatcher implements a handler of it. Plain data (name, parsed
// arguments, an answer callback) so either side is driven in tests without a window.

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

// The handler of the calls the shell hands on. true: handled (answered now or later);
// false: not one of its names, the call is released unanswered and the shell rejects it with
// "Command <name> not found".
using DispatchFn = std::function<bool(IpcCall)>;

}  // namespace tessaloom
