/*
 * Finds one member of a call's JSON arguments and, for string arguments, checks its type and
 * copies it out. A found member is a pointer into the caller's arguments, so it must not outlive
 * them. Lookup failures are bare reasons that read_string_arg wraps.
 */
#include "app/read_request_arg.hpp"

namespace tessaloom {

Result<const Json*> find_request_arg(std::string_view command, std::string_view key, const IpcArguments& args) {
  const Json* object = std::get_if<Json>(&args);
  if (object == nullptr) {
    return Failure{"command " + std::string(command) + " expected a value for key " + std::string(key) +
                   " but the IPC call used a bytes payload"};
  }
  if (object->is_object()) {
    // Heterogeneous lookup: no copy of the key.
    const auto& members = object->get_ref<const Json::object_t&>();
    if (auto member = members.find(key); member != members.end()) return &member->second;
  }
  // JSON that is not an object, such as an array, also ends here with the same text.
  return Failure{"command " + std::string(command) + " missing required key " + std::string(key)};
}

Result<std::string> read_string_arg(std::string_view command, std::string_view key, const IpcArguments& args) {
  auto value = find_request_arg(command, key, args);
  if (!value.ok()) return Failure{invalid_args_text(command, key, value.error())};
  // Null and numbers are refused, not converted.
  if (!(*value)->is_string()) {
    return Failure{invalid_args_text(command, key,
                                     "invalid type: " + describe_json_value(**value) + ", expected a string")};
  }
  return (*value)->get<std::string>();
}

}  // namespace tessaloom
