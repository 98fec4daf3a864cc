/*
 * Turns the arguments of dialog calls into checked option records and builds file patterns that
 * ignore letter case. Both readers start from a default record, fill it field by field and return
 * a failure at the first bad value, never a half-filled record. File options sit in a nested
 * object read by the local helpers, while message options are top-level arguments read through
 * PluginArgs, so their failures are worded differently.
 */
#include "shell/plugins/dialog/dialog_options.hpp"

#include <cctype>

namespace tessaloom {
namespace {

Result<std::optional<std::string>> optional_text(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return Failure{std::string("invalid dialog option `") + name + "`: expected a text"};
  return std::optional<std::string>(it->get<std::string>());
}

// Absent and null both count as false; a number or a text such as "true" is a failure, not
// converted.
Result<bool> optional_flag(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return false;
  if (!it->is_boolean()) return Failure{std::string("invalid dialog option `") + name + "`: expected true or false"};
  return it->get<bool>();
}

}  // namespace

Result<FileDialogOptions> read_file_dialog_options(const shell::PluginArgs& args) {
  FileDialogOptions out;
  auto found = args.optional_object("options");
  if (!found) return found.failure();
  // The first dereference opens the result, the second compares the pointer inside it: with no
  // options given, the defaults stand.
  if (*found == nullptr) return out;
  const Json& options = **found;

  auto title = optional_text(options, "title");
  if (!title) return title.failure();
  // An absent title and an empty one end up the same here, whereas the default path keeps the
  // difference.
  out.title = title->value_or("");
  auto directory = optional_flag(options, "directory");
  if (!directory) return directory.failure();
  out.directory = *directory;
  auto multiple = optional_flag(options, "multiple");
  if (!multiple) return multiple.failure();
  out.multiple = *multiple;
  auto default_path = optional_text(options, "defaultPath");
  if (!default_path) return default_path.failure();
  out.default_path = *default_path;

  if (const auto filters = options.find("filters"); filters != options.end() && !filters->is_null()) {
    if (!filters->is_array()) return Failure{"invalid dialog option `filters`: expected a list"};
    for (const auto& filter : *filters) {
      // The order matters: indexing a const JSON object with a missing key is undefined, so each
      // contains test must come before its lookup.
      const bool shaped = filter.is_object() && filter.contains("name") && filter["name"].is_string() &&
                          filter.contains("extensions") && filter["extensions"].is_array();
      if (!shaped) return Failure{"invalid dialog filter: expected {name, extensions}"};
      FileFilter parsed{filter["name"].get<std::string>(), {}};
      for (const auto& extension : filter["extensions"]) {
        // One bad extension fails the whole call; an empty one would otherwise give the pattern
        // "*.".
        if (!extension.is_string() || extension.get_ref<const std::string&>().empty())
          return Failure{"invalid dialog filter `" + parsed.name + "`: extensions must be texts"};
        parsed.extensions.push_back(extension.get<std::string>());
      }
      out.filters.push_back(std::move(parsed));
    }
  }
  return out;
}

Result<MessageDialogOptions> read_message_dialog_options(const shell::PluginArgs& args) {
  MessageDialogOptions out;
  auto message = args.text("message");
  if (!message) return message.failure();
  out.message = std::move(*message);
  // Each name is paired with the address of the field it fills, so the three optional texts share
  // one read and one failure path.
  for (auto [name, target] : {std::pair{"title", &out.title}, std::pair{"okLabel", &out.ok_label},
                              std::pair{"cancelLabel", &out.cancel_label}}) {
    auto value = args.optional_text(name);
    if (!value) return value.failure();
    *target = std::move(*value);
  }
  auto kind = args.optional_text("kind");
  if (!kind) return kind.failure();
  // An empty optional compares unequal to any text, so an absent kind falls through both tests and
  // keeps the default, info.
  if (*kind == "warning") out.kind = MessageKind::warning;
  else if (*kind == "error") out.kind = MessageKind::error;
  else if (*kind && **kind != "info") return args.invalid("kind", "expected info, warning or error");
  return out;
}

std::string extension_pattern(const std::string& extension) {
  // Only the lone "*" is a wildcard; inside a longer extension it is escaped below.
  if (extension == "*") return "*";
  std::string pattern = "*.";
  // The unsigned type is needed because std::isalpha is undefined for negative values. Digits and
  // dots are copied as they are: "7z" gives "*.7[zZ]".
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') {
      // The backslash makes a pattern character stand for itself, so "a?" gives "*.[aA]\?" and
      // matches a real question mark.
      pattern += '\\';
      pattern += static_cast<char>(c);
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

}  // namespace tessaloom
