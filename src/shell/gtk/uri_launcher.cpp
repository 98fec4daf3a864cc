// Opening a URL with the desktop's default handler for its scheme, through GIO.
#include <gio/gio.h>

#include "shell/gtk/g_owned.hpp"
#include "shell/platform.hpp"

namespace tessaloom::shell {

Status launch_default_for_uri(const std::string& url) {
  gtk::GErrorPtr error;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, gtk::out(error))) return success();
  return Failure{"Failed to open url " + url + ": " + (error ? error->message : "unknown error")};
}

}  // namespace tessaloom::shell
