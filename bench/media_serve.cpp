// Runs the process's media server exactly as start-up starts it, for the benchmark: the
// served folder comes from HOME and XDG_CONFIG_HOME, the port is printed on standard error.
// Serves until it is stopped by a signal.

#include <unistd.h>

#include <cstdio>

#include "media_server/start_media_server.hpp"

int main() {
  auto port = tessaloom::start_media_server();
  if (!port) {
    std::fprintf(stderr, "%s\n", port.error().c_str());
    return 101;
  }
  for (;;) ::pause();
}
