// The media server's HTTP reading: any bytes a client sends over a connection end in answers
// or a closed connection, never a crash or a hang.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "media_server/media_connection.hpp"

namespace {

namespace fs = std::filesystem;

tessaloom::MediaServerOptions options() {
  static const fs::path root = [] {
    fs::path dir = fs::temp_directory_path() / ("tl-conn-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Outputs");
    std::ofstream(dir / "Outputs/clip.mp4") << std::string(4096, 'x');
    return dir;
  }();
  tessaloom::MediaServerOptions served;
  served.documents_root = [] { return tessaloom::Result<fs::path>(root); };
  // The whole request is written before serving starts; short limits keep a half request quick.
  served.request_timeout = std::chrono::milliseconds(50);
  served.idle_timeout = std::chrono::milliseconds(50);
  served.send_timeout = std::chrono::milliseconds(200);
  return served;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32768) return 0;  // the socket buffer holds it whole
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) return 0;
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::send(pair[1], data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(pair[1], SHUT_WR);
  // Drain the answers so a large body never stalls the server side.
  std::thread reader([client = pair[1]] {
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EAGAIN) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        break;
      }
    }
  });
  static const auto served = options();
  tessaloom::serve_media_connection(pair[0], served, 8080);
  ::close(pair[0]);
  reader.join();
  ::close(pair[1]);
  return 0;
}
