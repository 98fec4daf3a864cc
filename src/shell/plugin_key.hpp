#pragma once
// A plug-in call's name, "plugin:<plugin>|<command>", read once per call: the access check uses
// the whole name and the plug-in's, the registry finds the command by both parts.

#include <optional>
#include <string_view>

namespace tessaloom::shell {

struct PluginKey {
  std::string_view text;  // the whole name, as the access list knows it
  std::string_view plugin;
  std::string_view command;
};

// "plugin:fs|read_file" -> {"plugin:fs|read_file", "fs", "read_file"}; none for any other form.
std::optional<PluginKey> parse_plugin_key(std::string_view key);

}  // namespace tessaloom::shell
