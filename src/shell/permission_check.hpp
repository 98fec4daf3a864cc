#pragma once
// The check that stands before every "plugin:" call of the page. The shell asks it for each
// call; only an allowed call reaches its plug-in, together with the scope entries it was granted.

#include <memory>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "shell/plugin_key.hpp"

namespace tessaloom::shell {

// The scope entries that apply to one allowed call, in the plug-in's own JSON form (for
// example {"path": "$DOCUMENT/**"} for fs or {"url": "https://*"} for the opener). A plug-in
// with scoped arguments must refuse a value that no `allow` entry matches or a `deny` entry does.
struct CommandScopes {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

// The application's command authority: every plug-in manifest and the resolved access list.
// Built once from constants with the application's configuration; read-only afterwards. Fails
// when the compiled-in permission data is malformed (a start-up failure).
struct CommandAuthority;
Result<std::shared_ptr<const CommandAuthority>> build_command_authority();

// Who asks: the call's key ("plugin:fs|read_file"), the window's label and the origin of the
// page that made the call.
struct PluginCommandRequest {
  PluginKey key;
  std::string_view window;
  std::string_view origin;
};

// Allowed: the call's scopes. Refused: the text that the page's promise rejects with
// ("Command <key> not allowed by ACL" for a command that the list does not grant).
Result<CommandScopes> check_plugin_command(const CommandAuthority& authority,
                                           const PluginCommandRequest& request);

}  // namespace tessaloom::shell
