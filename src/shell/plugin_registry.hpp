#pragma once
// The shell's plug-ins in registration order, and the lookup of a "plugin:<name>|<command>" key.

#include <optional>
#include <string_view>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/plugin.hpp"

namespace tessaloom::shell {

struct PluginKey {
  std::string_view plugin;
  std::string_view command;
};

// "plugin:fs|read_file" -> {"fs", "read_file"}; none for any other form.
std::optional<PluginKey> parse_plugin_key(std::string_view key);

class PluginRegistry {
 public:
  void add(Plugin plugin) { plugins_.push_back(std::move(plugin)); }
  const std::vector<Plugin>& plugins() const { return plugins_; }
  bool has(std::string_view name) const;

  // Initialises every plug-in in registration order with its settings entry (null when none);
  // the first failure stops the rest and is returned naming the plug-in.
  Status initialise_all(PluginHost& host, const PluginSettings& settings) const;

  // The command behind a key; null when no registered plug-in has it.
  const PluginCommand* find(std::string_view key) const;

 private:
  std::vector<Plugin> plugins_;
};

}  // namespace tessaloom::shell
