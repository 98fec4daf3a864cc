#pragma once
// What start-up hands the shell: the plug-ins in registration order, the one IPC handler of
// the application's own commands, and the per-launch IPC key drawn when the builder is made.

#include <string>

#include "shell/ipc_bridge.hpp"
#include "shell/plugin_registry.hpp"

namespace tessaloom::shell {

struct ShellBuilder {
  std::string launch_key = make_launch_key();
  PluginRegistry plugins;
  DispatchFn invoke_handler;

  ShellBuilder& plugin(Plugin p) {
    plugins.add(std::move(p));
    return *this;
  }
  ShellBuilder& handler(DispatchFn dispatch) {
    invoke_handler = std::move(dispatch);
    return *this;
  }
};

struct ShellOptions {
  bool automation = false;  // let WebKitWebDriver drive the window (end-to-end tests)
  std::vector<std::string> arguments;  // the process's own arguments, for a restart
};

}  // namespace tessaloom::shell
