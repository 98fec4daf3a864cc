#include "media_server/media_server.hpp"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "commands/folders.hpp"
#include "media_server/media_connection.hpp"
#include "media_server/unique_fd.hpp"

namespace tessaloom {

struct MediaServerState {
  MediaServerOptions options;
  UniqueFd listener;
  std::uint16_t port = 0;

  std::mutex mutex;
  std::condition_variable changed;
  std::set<int> connections;  // open client sockets, so stopping can wake their threads
  bool stopping = false;
};

namespace {

Failure start_failure(const std::string& cause) {
  return Failure{std::string(kMediaServerStartFailure) + ": " + cause};
}

Result<UniqueFd> bind_loopback(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return start_failure(std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), SOMAXCONN) != 0) {
    return start_failure(std::strerror(errno));
  }
  return fd;
}

Result<std::uint16_t> bound_port(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return start_failure(std::strerror(errno));
  }
  return static_cast<std::uint16_t>(ntohs(address.sin_port));
}

void run_connection(std::shared_ptr<MediaServerState> state, int fd) {
  // sendfile has no MSG_NOSIGNAL: a player that hangs up mid-answer would otherwise raise
  // SIGPIPE and end the whole process. Blocked here, it stays pending on this thread only.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

  serve_media_connection(fd, state->options, state->port);
  std::lock_guard lock(state->mutex);
  // Closed under the lock, so stopping never shuts down a number the system has reused.
  state->connections.erase(fd);
  ::close(fd);
  state->changed.notify_all();
}

// Errors after which accepting may work again once other connections have ended.
bool accept_error_is_transient(int error) {
  return error == EINTR || error == ECONNABORTED || error == EPROTO || error == EMFILE ||
         error == ENFILE || error == ENOBUFS || error == ENOMEM || error == EPERM;
}

void media_server_loop(std::shared_ptr<MediaServerState> state) {
  for (;;) {
    {
      std::unique_lock lock(state->mutex);
      state->changed.wait(lock, [&] {
        return state->stopping || state->connections.size() < state->options.max_connections;
      });
      if (state->stopping) return;
    }
    int fd = ::accept4(state->listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      int error = errno;
      std::unique_lock lock(state->mutex);
      if (state->stopping) return;
      if (!accept_error_is_transient(error)) {
        // The listener itself failed: nothing restarts it, and new connections are refused.
        ::shutdown(state->listener.get(), SHUT_RDWR);
        return;
      }
      if (error != EINTR && error != ECONNABORTED) {
        state->changed.wait_for(lock, std::chrono::milliseconds(50));
      }
      continue;
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    std::lock_guard lock(state->mutex);
    if (state->stopping) {
      ::close(fd);
      return;
    }
    state->connections.insert(fd);
    try {
      std::thread(run_connection, state, fd).detach();
    } catch (const std::system_error&) {
      state->connections.erase(fd);
      ::close(fd);
    }
  }
}

}  // namespace

MediaServer::MediaServer(std::shared_ptr<MediaServerState> state) : state_(std::move(state)) {}

Result<std::unique_ptr<MediaServer>> MediaServer::start(MediaServerOptions options) {
  if (!options.documents_root) options.documents_root = [] { return app_documents_dir(); };
  auto listener = bind_loopback(options.port);
  if (!listener) return listener.failure();
  auto port = bound_port(listener->get());
  if (!port) return port.failure();

  auto state = std::make_shared<MediaServerState>();
  state->options = std::move(options);
  state->listener = std::move(*listener);
  state->port = *port;

  std::unique_ptr<MediaServer> server(new MediaServer(state));
  try {
    server->acceptor_ = std::thread(media_server_loop, state);
  } catch (const std::system_error& error) {
    return start_failure(error.what());
  }
  return server;
}

MediaServer::~MediaServer() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    for (int fd : state_->connections) ::shutdown(fd, SHUT_RDWR);
    // Wakes a thread blocked in accept.
    ::shutdown(state_->listener.get(), SHUT_RDWR);
  }
  state_->changed.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [&] { return state_->connections.empty(); });
}

std::uint16_t MediaServer::port() const { return state_->port; }

}  // namespace tessaloom
