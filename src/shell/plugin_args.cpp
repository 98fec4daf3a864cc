/*
 * Reads typed members out of a call's JSON arguments. The readers share one lookup that treats an
 * absent member and a null one alike; a required text fails on both, while the optional readers
 * succeed with an empty result. A value of the wrong type fails in each typed reader.
 */
#include "shell/plugin_args.hpp"

#include "common/invalid_args.hpp"

namespace tessaloom::shell {

const Json* PluginArgs::find(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  const auto& members = args_.get_ref<const Json::object_t&>();
  const auto member = members.find(key);
  if (member == members.end() || member->second.is_null()) return nullptr;
  // Points into the caller's arguments, so the result must not be used after they are gone or
  // changed.
  return &member->second;
}

Result<std::string> PluginArgs::text(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr || !value->is_string()) return invalid(key, "expected a text");
  return value->get<std::string>();
}

Result<std::optional<std::string>> PluginArgs::optional_text(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return std::optional<std::string>();
  if (!value->is_string()) return invalid(key, "expected a text");
  return std::optional<std::string>(value->get<std::string>());
}

Result<std::optional<std::int64_t>> PluginArgs::optional_integer(std::string_view key, std::int64_t min,
                                                                 std::int64_t max) const {
  const Json* value = find(key);
  if (value == nullptr) return std::optional<std::int64_t>();
  // Large unsigned values are checked before the signed conversion, which would wrap them:
  // 18446744073709551615 would become -1 and pass a range of -5 to 10.
  if (value->is_number_unsigned()) {
    if (value->get<std::uint64_t>() > static_cast<std::uint64_t>(max)) return invalid(key, "expected a whole number");
  } else if (!value->is_number_integer()) {
    return invalid(key, "expected a whole number");
  }
  const auto number = value->get<std::int64_t>();
  if (number < min || number > max) return invalid(key, "expected a whole number");
  return std::optional<std::int64_t>(number);
}

Result<const Json*> PluginArgs::optional_object(std::string_view key) const {
  const Json* value = find(key);
  // A null pointer passes through as success, so callers check the result first and then the
  // pointer.
  if (value != nullptr && !value->is_object()) return invalid(key, "expected an object");
  return value;
}

Failure PluginArgs::invalid(std::string_view key, std::string_view expected) const {
  return Failure{invalid_args_text(command_, key, expected)};
}

}  // namespace tessaloom::shell
