#pragma once
// Reading a command's argument out of the call's arguments. Every failure is one text:
// "invalid args `<key>` for command `<command>`: <reason>".

#include <string>
#include <string_view>

#include "app/dispatch.hpp"
#include "commands/request_records.hpp"
#include "common/invalid_args.hpp"
#include "common/result.hpp"

namespace tessaloom {

// The member `key` of the arguments, or the reason why there is none (a bytes payload, not
// an object, no such member), before it is worded as an argument failure.
Result<const Json*> find_request_arg(std::string_view command, std::string_view key, const IpcArguments& args);

template <class Record>
Result<Record> read_request_arg(std::string_view command, std::string_view key, const IpcArguments& args) {
  auto value = find_request_arg(command, key, args);
  if (!value.ok()) return Failure{invalid_args_text(command, key, value.error())};
  auto record = decode_record<Record>(**value);
  if (!record.ok()) return Failure{invalid_args_text(command, key, record.error())};
  return record;
}

// The argument as a plain JSON string (copy_image_to_clipboard's `filePath`).
Result<std::string> read_string_arg(std::string_view command, std::string_view key, const IpcArguments& args);

}  // namespace tessaloom
