/*
 * Splits a call name at its first bar into views of the caller's text, which must outlive the key.
 */
#include "shell/plugin_key.hpp"

namespace tessaloom::shell {

std::optional<PluginKey> parse_plugin_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return std::nullopt;
  std::string_view rest = key.substr(prefix.size());
  auto bar = rest.find('|');
  // "plugin:|x" and "plugin:fs|" both fail here.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
  return PluginKey{key, rest.substr(0, bar), rest.substr(bar + 1)};
}

}  // namespace tessaloom::shell
