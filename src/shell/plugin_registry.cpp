/*
 * Starts plug-ins in registration order and finds a call's command in two steps, first the plug-in
 * by name, then the command in that plug-in's map.
 */
#include "shell/plugin_registry.hpp"

#include <algorithm>
#include <string>

namespace tessaloom::shell {

bool PluginRegistry::has(std::string_view name) const {
  return std::any_of(plugins_.begin(), plugins_.end(),
                     [&](const Plugin& p) { return p.name == name; });
}

Status PluginRegistry::initialise_all(PluginHost& host, const PluginSettings& settings) const {
  for (const Plugin& plugin : plugins_) {
    // The set-up step is optional, and calling an empty std::function would throw.
    if (!plugin.initialise) continue;
    auto entry = settings.find(plugin.name);
    Status status = plugin.initialise(host, entry == settings.end() ? Json() : entry->second);
    if (!status) return Failure{"plugin " + plugin.name + " failed to initialize: " + status.error()};
  }
  return success();
}

const PluginCommand* PluginRegistry::find(const PluginKey& key) const {
  for (const Plugin& plugin : plugins_) {
    if (plugin.name != key.plugin) continue;
    auto command = plugin.commands.find(key.command);
    // The first plug-in with the name settles the search, even when it lacks the command.
    return command == plugin.commands.end() ? nullptr : &command->second;
  }
  return nullptr;
}

}  // namespace tessaloom::shell
