#pragma once
// The constructors of the shell's plug-ins. Start-up registers the first six in this order:
// updater, opener, dialog, fs, process, sql; the shell adds its own core plug-in app.

#include "shell/plugin.hpp"

namespace tessaloom::shell {

Plugin make_updater_plugin();
Plugin make_opener_plugin();
Plugin make_dialog_plugin();
Plugin make_fs_plugin();
Plugin make_process_plugin();
Plugin make_sql_plugin();
Plugin make_app_plugin();

}  // namespace tessaloom::shell
