#pragma once
// The constructors of the shell's plug-ins that need nothing of the platform. Start-up
// registers all nine plug-ins (src/app/run.cpp); the opener and the credentials plug-ins are
// made with what the platform gives (shell/platform.hpp), the dialog plug-in by the platform.

#include "shell/plugin.hpp"

namespace tessaloom::shell {

Plugin make_updater_plugin();
Plugin make_fs_plugin();
Plugin make_process_plugin();
Plugin make_sql_plugin();
Plugin make_app_plugin();
Plugin make_webview_plugin();

}  // namespace tessaloom::shell
