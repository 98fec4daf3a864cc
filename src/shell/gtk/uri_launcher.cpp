// Opening a URL with the desktop's default handler for its scheme, through GIO.
#include <gio/gio.h>

#include "shell/core_plugins.hpp"
#include "shell/plugins/opener/opener_plugin.hpp"

namespace tessaloom::shell {

Status launch_default_for_uri(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return success();
  std::string message = "Failed to open url " + url + ": " + (error != nullptr ? error->message : "unknown error");
  if (error != nullptr) g_error_free(error);
  return Failure{message};
}

Plugin make_opener_plugin() { return make_opener_plugin(launch_default_for_uri); }

}  // namespace tessaloom::shell
