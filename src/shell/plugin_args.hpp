#pragma once
// Reading a plug-in call's arguments member by member. Every failure has the one wording of an
// unreadable argument (common/invalid_args.hpp), naming the member, the command and what was
// expected; a plug-in never words it itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/result.hpp"
#include "shell/plugin.hpp"

namespace tessaloom::shell {

class PluginArgs {
 public:
  // `args` must outlive the reader.
  PluginArgs(const Json& args, std::string_view command) : args_(args), command_(command) {}
  explicit PluginArgs(const PluginCall& call) : PluginArgs(call.args, call.command) {}

  // The member, or nullptr when it is absent or null.
  const Json* find(std::string_view key) const;

  // A member that must be a text: "expected a text".
  Result<std::string> text(std::string_view key) const;
  // A text that may be absent or null.
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  // A whole number within [min, max] that may be absent or null: "expected a whole number".
  Result<std::optional<std::int64_t>> optional_integer(std::string_view key, std::int64_t min,
                                                       std::int64_t max) const;
  // An object that may be absent or null (nullptr then): "expected an object".
  Result<const Json*> optional_object(std::string_view key) const;

  // The failure for a member that is there but not what the command takes.
  Failure invalid(std::string_view key, std::string_view expected) const;

 private:
  const Json& args_;
  std::string command_;
};

}  // namespace tessaloom::shell
