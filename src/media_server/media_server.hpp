#pragma once
// The local media server: a listener on the IPv4 loopback address and one thread per
// connection, so a paused or slow player never holds up another. Each connection reads its
// requests in order (keep-alive and pipelining) and answers each completely before the next.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/result.hpp"

namespace tessaloom {

inline constexpr const char* kMediaServerStartFailure = "Failed to start media file server";

struct MediaServerOptions {
  // The served folder, looked up again for every request; app_documents_dir when unset.
  std::function<Result<std::filesystem::path>()> documents_root;
  // Folders of results saved elsewhere, served as well; the remembered output folders when unset.
  std::function<std::vector<std::filesystem::path>()> output_folders;
  // How long a connection may take to deliver its next complete request header.
  std::chrono::milliseconds request_timeout{15000};
  // How long a connection may wait for the first byte of its next request before it is closed
  // (never longer than request_timeout).
  std::chrono::milliseconds idle_timeout{5000};
  // How long a client may take no data at all before its answer is abandoned.
  std::chrono::milliseconds send_timeout{30000};
  // At the cap a new connection closes the kept-alive connection that has been idle longest;
  // when none is idle, it is answered 503. As many connections again may wait for that answer
  // before new ones stay in the listen queue.
  std::size_t max_connections = 64;
  std::uint32_t header_limit = 16 * 1024;
  std::uint64_t body_limit = 64 * 1024;
  // 0 lets the system choose; tests name a taken port to see a bind failure.
  std::uint16_t port = 0;
};

struct MediaServerState;

class MediaServer {
 public:
  // Binds 127.0.0.1 and starts accepting. Failure text: kMediaServerStartFailure and the cause.
  static Result<std::unique_ptr<MediaServer>> start(MediaServerOptions options);

  // Stops accepting, ends every connection and waits for their threads. Production never
  // calls it: the server lives as long as the process.
  ~MediaServer();

  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  std::uint16_t port() const;

 private:
  explicit MediaServer(std::shared_ptr<MediaServerState> state);
  std::shared_ptr<MediaServerState> state_;
  std::thread acceptor_;
};

}  // namespace tessaloom
