#include "shell/permission_check.hpp"

#include <string>

namespace tessaloom::shell {

// Until the permission model is in place nothing is granted: every plug-in call is refused.
struct CommandAuthority {};

std::shared_ptr<const CommandAuthority> build_command_authority() {
  return std::make_shared<const CommandAuthority>();
}

Result<CommandScopes> check_plugin_command(const CommandAuthority&,
                                           const PluginCommandRequest& request) {
  return Failure{"Command " + std::string(request.key) + " not allowed by ACL"};
}

}  // namespace tessaloom::shell
