#pragma once
// CommandTable: the back end's commands as data, each name with how it runs. Names are
// matched byte for byte: no trimming, no case folding, no prefixes.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/reply_records.hpp"
#include "common/json.hpp"
#include "common/result.hpp"
#include "app/dispatch.hpp"
#include "app/read_request_arg.hpp"

namespace tessaloom {

enum class CommandMode {
  immediate,  // answered on the calling thread before dispatch returns
  task,       // read, run and answered in a task of its own
};

struct CommandRow {
  std::string name;
  CommandMode mode;
  // Reads the argument, runs the body and gives the one answer. May throw; dispatch turns an
  // exception into a failure answer.
  std::function<CommandAnswer(const IpcArguments&)> run;
};

class CommandTable {
 public:
  CommandTable(std::initializer_list<CommandRow> rows) : rows_(rows) {}
  explicit CommandTable(std::vector<CommandRow> rows) : rows_(std::move(rows)) {}

  // The row whose name equals `name` exactly, or nullptr.
  const CommandRow* find(std::string_view name) const;

  const std::vector<CommandRow>& rows() const { return rows_; }

 private:
  std::vector<CommandRow> rows_;
};

// The back end's commands.
const CommandTable& command_table();

// Answers: a reply text, or a failure travelling as a JSON string.
inline CommandAnswer reply_answer(std::string json) { return {true, std::move(json)}; }
inline CommandAnswer failure_answer(std::string_view text) { return {false, json_quote(text)}; }

// A body's result as the call's answer: its reply record encoded, null for a body without a
// result, or its failure text.
template <class Reply>
CommandAnswer answer_from(const Result<Reply>& result) {
  if (!result.ok()) return failure_answer(result.error());
  if constexpr (std::is_same_v<Reply, Unit>) {
    return reply_answer("null");
  } else {
    return reply_answer(encode_reply(result.value()));
  }
}

// A task command whose argument is the request record under `req`.
template <class Request, class Body>
CommandRow record_command(std::string name, Body body) {
  auto run = [name, body = std::move(body)](const IpcArguments& args) -> CommandAnswer {
    auto request = read_request_arg<Request>(name, "req", args);
    if (!request.ok()) return failure_answer(request.error());
    return answer_from(body(request.value()));
  };
  return {std::move(name), CommandMode::task, std::move(run)};
}

// A task command whose argument is a plain JSON string under `key`.
template <class Body>
CommandRow string_command(std::string name, std::string key, Body body) {
  auto run = [name, key = std::move(key), body = std::move(body)](const IpcArguments& args) -> CommandAnswer {
    auto text = read_string_arg(name, key, args);
    if (!text.ok()) return failure_answer(text.error());
    return answer_from(body(text.value()));
  };
  return {std::move(name), CommandMode::task, std::move(run)};
}

}  // namespace tessaloom
