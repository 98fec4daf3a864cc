// The process plug-in: ending the application, and starting it again after an update.
#include "shell/core_plugins.hpp"
#include "shell/plugin_args.hpp"

namespace tessaloom::shell {

Plugin make_process_plugin() {
  Plugin plugin{"process", {}, {}};
  plugin.commands["exit"] = [](PluginCall call) {
    auto code = PluginArgs(call).optional_integer("code", INT32_MIN, INT32_MAX);
    if (!code) return call.respond.reject(code.error());
    call.respond.resolve(nullptr);
    call.host->exit(static_cast<int>(code->value_or(0)));
  };
  plugin.commands["restart"] = [](PluginCall call) {
    call.respond.resolve(nullptr);
    call.host->restart();
  };
  return plugin;
}

}  // namespace tessaloom::shell
