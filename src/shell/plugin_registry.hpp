#pragma once
// The shell's plug-ins in registration order, and the lookup of a call's command by its key.

#include <string_view>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/plugin.hpp"
#include "shell/plugin_key.hpp"

namespace tessaloom::shell {

class PluginRegistry {
 public:
  void add(Plugin plugin) { plugins_.push_back(std::move(plugin)); }
  const std::vector<Plugin>& plugins() const { return plugins_; }
  bool has(std::string_view name) const;

  // Initialises every plug-in in registration order with its settings entry (null when none);
  // the first failure stops the rest and is returned naming the plug-in.
  Status initialise_all(PluginHost& host, const PluginSettings& settings) const;

  // The command behind a key; null when no registered plug-in has it.
  const PluginCommand* find(const PluginKey& key) const;

 private:
  std::vector<Plugin> plugins_;
};

}  // namespace tessaloom::shell
