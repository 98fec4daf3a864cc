#include "app/run.hpp"

#include <sodium.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/context_thread.hpp"
#include "app/dispatch.hpp"
#include "media_server/media_server_port.hpp"
#include "media_server/start_media_server.hpp"
#include "shell/core_plugins.hpp"
#include "shell/platform.hpp"
#include "shell/plugins/credentials/credentials_plugin.hpp"
#include "shell/plugins/opener/opener_plugin.hpp"
#include "shell/shell_builder.hpp"

namespace tessaloom {
namespace {

constexpr int kStartupFailure = 101;

int startup_failure(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return kStartupFailure;
}

}  // namespace

int run(int argc, char** argv) {
  // 1. The media server listens before anything of the shell exists.
  if (!media_server_port()) {
    auto port = start_media_server();
    if (!port) return startup_failure(port.error());
    complete_media_server_port(*port);
  }

  // 2. The shell builder, with this launch's IPC key from the system's random source.
  if (sodium_init() < 0)
    return startup_failure("error while running tessaloom application: no random source");
  shell::ShellBuilder builder;

  // 3. The plug-ins, in this order; the platform gives the opener its launcher, the
  //    credentials their store, and makes the dialogs.
  builder.plugin(shell::make_updater_plugin())
      .plugin(shell::make_opener_plugin(shell::launch_default_for_uri))
      .plugin(shell::make_dialog_plugin())
      .plugin(shell::make_fs_plugin())
      .plugin(shell::make_process_plugin())
      .plugin(shell::make_sql_plugin())
      .plugin(shell::make_app_plugin())
      .plugin(shell::make_webview_plugin())
      .plugin(shell::make_credentials_plugin(shell::make_credential_store()));

  // 4. The application's own commands.
  builder.handler([](IpcCall call) { return dispatch_command(std::move(call)); });

  // 5. The built-in configuration, on a thread with a large stack; nothing else runs meanwhile.
  auto built = build_context_on_thread(shell::generated_embedded_asset_table());
  if (auto* failure = std::get_if<ContextThreadFailure>(&built)) {
    if (failure->thread_not_created) return startup_failure(failure->message);
    std::fprintf(stderr, "%s\n", failure->message.c_str());
    return startup_failure("the generated context failed during creation");
  }

  // 6. The window and the event loop, on this thread, until the application quits.
  shell::ShellOptions options;
  options.arguments.assign(argv, argv + argc);
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  auto exit_code = shell::build_and_run(std::move(builder),
                                        std::move(std::get<shell::AppContext>(built)), options);
  if (!exit_code)
    return startup_failure("error while running tessaloom application: " + exit_code.error());
  return *exit_code;
}

}  // namespace tessaloom
