#pragma once
// What a platform layer gives the shell: the window with its event loop, the native dialogs,
// the desktop's handler for links, its credential storage and its clipboard. On Linux these are
// defined in src/shell/gtk/ (GTK, WebKitGTK, GIO, libsecret); another platform would define the
// same functions. Start-up (src/app) is their only caller; the rest of the shell never sees them.

#include <memory>
#include <string>

#include "common/platform/clipboard.hpp"
#include "common/result.hpp"
#include "shell/app_context.hpp"
#include "shell/plugin.hpp"
#include "shell/plugins/credentials/credential_store.hpp"
#include "shell/shell_builder.hpp"

namespace tessaloom::shell {

// Creates the event loop, initialises every registered plug-in in order, opens the window and
// runs the loop until the window closes. Returns the process's exit code; a failure is a
// start-up failure (no display, a plug-in that fails to initialise).
Result<int> build_and_run(ShellBuilder builder, AppContext context, ShellOptions options);

// The dialog plug-in: file and folder choosers, message, confirm and ask.
Plugin make_dialog_plugin();

// Opens a URL with the desktop's default handler for its scheme (the opener plug-in's launcher).
Status launch_default_for_uri(const std::string& url);

// The desktop's protected credential storage. Calls block: run them off the main thread. A call
// waits as long as the keyring asks the user something; when no service answers within a few
// seconds it fails, and nothing is kept anywhere else.
std::shared_ptr<CredentialStore> make_credential_store();

// The desktop's clipboard. Safe to call from any thread; the work happens on the UI thread.
Clipboard& desktop_clipboard();

}  // namespace tessaloom::shell
