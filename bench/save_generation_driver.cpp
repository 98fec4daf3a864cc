// Driver for bench/save_generation.sh: runs save_generation_result once for a URL and reports
// its wall time and the process's peak resident memory. With --free-port, prints a free
// loopback port for the script's server.

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/save_generation_result.hpp"

namespace {

int print_free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("free port");
    return 1;
  }
  std::printf("%d\n", ntohs(address.sin_port));
  close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--free-port") == 0) return print_free_port();
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <url> <media_type> | --free-port\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  auto saved = tessaloom::save_generation_result({argv[1], {"", "", "{}", argv[2]}, std::nullopt});
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!saved.ok()) {
    std::fprintf(stderr, "%s\n", saved.error().c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("seconds=%.3f peak_kib=%ld path=%s\n", elapsed.count(), usage.ru_maxrss,
              saved->file_path.c_str());
  return 0;
}
