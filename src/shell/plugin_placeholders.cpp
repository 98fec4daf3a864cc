// Plug-ins that are not built yet: named, with no commands, so a call of theirs is answered
// "Command <key> not found". Each definition goes away when its plug-in lands.
#include "shell/core_plugins.hpp"

namespace tessaloom::shell {

Plugin make_opener_plugin() { return {"opener", {}, {}}; }
Plugin make_dialog_plugin() { return {"dialog", {}, {}}; }
Plugin make_fs_plugin() { return {"fs", {}, {}}; }
Plugin make_process_plugin() { return {"process", {}, {}}; }
Plugin make_app_plugin() { return {"app", {}, {}}; }

}  // namespace tessaloom::shell
