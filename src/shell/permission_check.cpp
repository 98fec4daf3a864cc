/*
 * Decides whether one plug-in call may run and collects the scopes it runs under.
 * build_command_authority loads the compiled-in permissions into one shared, immutable object;
 * check_plugin_command then matches the call's key and caller against the grants in it. Scopes are
 * gathered only after a grant has been retained, and a failure of either step is passed on
 * unchanged.
 */
#include "shell/permission_check.hpp"

#include <string>

#include "shell/permissions/access_check.hpp"
#include "shell/permissions/builtin_permissions.hpp"

namespace tessaloom::shell {

struct CommandAuthority {
  ManifestMap manifests;
  AccessControlList granted;
};

Result<std::shared_ptr<const CommandAuthority>> build_command_authority() {
  auto permissions = load_builtin_permissions();
  if (!permissions) return permissions.failure();
  return std::make_shared<const CommandAuthority>(
      CommandAuthority{std::move(permissions->manifests), std::move(permissions->granted)});
}

Result<CommandScopes> check_plugin_command(const CommandAuthority& authority,
                                           const PluginCommandRequest& request) {
  // One web view per window here, labelled like its window.
  const CallSource source{request.origin, request.window, request.window};
  auto grants = retained_grants(authority.granted, request.key.text, source);
  if (!grants) return grants.failure();

  CommandScopes scopes;
  // Looked up by plug-in name alone, so every command of a plug-in gets the same global entries. A
  // plug-in without any leaves both lists empty, which is not a failure.
  if (const auto global = authority.granted.global_scopes.find(std::string(request.key.plugin));
      global != authority.granted.global_scopes.end()) {
    scopes.allow = global->second.allow;
    scopes.deny = global->second.deny;
  }
  for (const auto& grant : *grants) {
    if (!grant.scope_number) continue;
    const auto scope = authority.granted.command_scopes.find(*grant.scope_number);
    if (scope == authority.granted.command_scopes.end()) continue;
    scopes.allow.insert(scopes.allow.end(), scope->second.allow.begin(), scope->second.allow.end());
    scopes.deny.insert(scopes.deny.end(), scope->second.deny.begin(), scope->second.deny.end());
  }
  return scopes;
}

}  // namespace tessaloom::shell
