#include "shell/plugin_registry.hpp"

#include <algorithm>
#include <string>

namespace tessaloom::shell {

std::optional<PluginKey> parse_plugin_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  auto bar = key.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == key.size()) return std::nullopt;
  return PluginKey{key.substr(0, bar), key.substr(bar + 1)};
}

bool PluginRegistry::has(std::string_view name) const {
  return std::any_of(plugins_.begin(), plugins_.end(),
                     [&](const Plugin& p) { return p.name == name; });
}

Status PluginRegistry::initialise_all(PluginHost& host, const PluginSettings& settings) const {
  for (const Plugin& plugin : plugins_) {
    if (!plugin.initialise) continue;
    auto entry = settings.find(plugin.name);
    Status status = plugin.initialise(host, entry == settings.end() ? Json() : entry->second);
    if (!status) return Failure{"plugin " + plugin.name + " failed to initialize: " + status.error()};
  }
  return success();
}

const PluginCommand* PluginRegistry::find(std::string_view key) const {
  auto parsed = parse_plugin_key(key);
  if (!parsed) return nullptr;
  for (const Plugin& plugin : plugins_) {
    if (plugin.name != parsed->plugin) continue;
    auto command = plugin.commands.find(parsed->command);
    return command == plugin.commands.end() ? nullptr : &command->second;
  }
  return nullptr;
}

}  // namespace tessaloom::shell
