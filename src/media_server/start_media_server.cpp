#include "media_server/start_media_server.hpp"

#include <cstdio>
#include <mutex>
#include <string>

#include "media_server/media_server.hpp"
#include "media_server/media_server_port.hpp"

namespace tessaloom {

Result<std::uint16_t> start_media_server() {
  static std::mutex once;
  std::lock_guard lock(once);
  if (auto port = media_server_port()) return *port;

  auto server = MediaServer::start(MediaServerOptions{});
  if (!server) return server.failure();

  std::uint16_t port = (*server)->port();
  std::string line = "[media-server] listening on http://127.0.0.1:" + std::to_string(port) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);

  // The server serves until the process ends; nothing stops or replaces it. It is held by a
  // pointer that is never destroyed, so exit does not wait for its threads.
  [[maybe_unused]] static MediaServer* const running = server->release();
  complete_media_server_port(port);
  return port;
}

}  // namespace tessaloom
