// The application-information plug-in: the identity of the running application, from the
// built-in configuration. Its other granted commands (listeners) have no use here.
#include "shell/app_context.hpp"
#include "shell/core_plugins.hpp"

namespace tessaloom::shell {

Plugin make_app_plugin() {
  Plugin plugin{"app", {}, {}};
  plugin.commands["version"] = [](PluginCall call) {
    call.respond.resolve(to_string(call.host->context().identity.version));
  };
  plugin.commands["name"] = [](PluginCall call) { call.respond.resolve(call.host->context().identity.name); };
  plugin.commands["identifier"] = [](PluginCall call) {
    call.respond.resolve(call.host->context().config.identifier);
  };
  // The desktop shell is this application's own; its version is the application's.
  plugin.commands["shell_version"] = [](PluginCall call) {
    call.respond.resolve(to_string(call.host->context().identity.version));
  };
  // Not installed from a package format that the application knows of.
  plugin.commands["bundle_type"] = [](PluginCall call) { call.respond.resolve(nullptr); };
  return plugin;
}

}  // namespace tessaloom::shell
