// The process plug-in: ending the application, and starting it again after an update.
#include "shell/core_plugins.hpp"

namespace tessaloom::shell {

Plugin make_process_plugin() {
  Plugin plugin{"process", {}, {}};
  plugin.commands["exit"] = [](PluginCall call) {
    int code = 0;
    if (const auto it = call.args.find("code"); it != call.args.end() && !it->is_null()) {
      if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX)
        return call.respond.reject("invalid args `code` for command `exit`: expected a whole number");
      code = it->get<int>();
    }
    call.respond.resolve(nullptr);
    call.host->exit(code);
  };
  plugin.commands["restart"] = [](PluginCall call) {
    call.respond.resolve(nullptr);
    call.host->restart();
  };
  return plugin;
}

}  // namespace tessaloom::shell
