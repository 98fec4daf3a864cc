#include "media_server/media_server.hpp"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <condition_variable>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "common/app_folders.hpp"
#include "common/output_folders.hpp"
#include "media_server/media_connection.hpp"
#include "media_server/unique_fd.hpp"

namespace tessaloom {

struct MediaServerState {
  MediaServerOptions options;
  UniqueFd listener;
  std::uint16_t port = 0;

  struct Connection {
    // Set while a kept-alive connection waits, idle, for its next request: the time it began.
    std::optional<std::chrono::steady_clock::time_point> idle_since;
    bool answered = false;  // has taken a request before; a new connection never gives way
    bool closing = false;   // shut down to make room; its thread is ending
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::map<int, Connection> connections;  // open client sockets, so stopping can wake their threads
  std::size_t refusing = 0;               // connections being answered 503
  bool stopping = false;

  std::size_t open_connections() const {
    return static_cast<std::size_t>(std::count_if(connections.begin(), connections.end(),
                                                  [](const auto& entry) { return !entry.second.closing; }));
  }
  // The kept-alive connection that has been idle longest with nothing of a request unread, if
  // any: closing it loses no request.
  std::map<int, Connection>::iterator longest_idle() {
    auto found = connections.end();
    for (auto it = connections.begin(); it != connections.end(); ++it) {
      const auto& since = it->second.idle_since;
      if (it->second.closing || !since || has_unread_bytes(it->first)) continue;
      if (found == connections.end() || *since < *found->second.idle_since) found = it;
    }
    return found;
  }
  // Room for one more connection: a free slot, an idle one that can give way, or room to
  // answer it 503.
  bool can_take_one_more() {
    return open_connections() < options.max_connections || refusing < options.max_connections ||
           longest_idle() != connections.end();
  }

  static bool has_unread_bytes(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }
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

// sendfile has no MSG_NOSIGNAL: a player that hangs up mid-answer would otherwise raise
// SIGPIPE and end the whole process. Blocked here, it stays pending on this thread only.
void block_pipe_signal() {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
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
  block_pipe_signal();
  serve_media_connection(fd, state->options, state->port, [&](bool waiting) {
    std::lock_guard lock(state->mutex);
    auto& connection = state->connections[fd];
    if (waiting) {
      if (connection.answered) connection.idle_since = std::chrono::steady_clock::now();
    } else {
      connection.idle_since.reset();
      connection.answered = true;
    }
    state->changed.notify_all();
  });
  std::lock_guard lock(state->mutex);
  // Closed under the lock, so stopping never shuts down a number the system has reused.
  state->connections.erase(fd);
  ::close(fd);
  state->changed.notify_all();
}

void run_refusal(std::shared_ptr<MediaServerState> state, int fd) {
  block_pipe_signal();
  refuse_media_connection(fd, state->options);
  std::lock_guard lock(state->mutex);
  state->connections.erase(fd);
  ::close(fd);
  --state->refusing;
  state->changed.notify_all();
}

// Errors after which accepting may work again once other connections have ended.
bool accept_error_is_transient(int error) {
  return error == EINTR || error == ECONNABORTED || error == EPROTO || error == EMFILE ||
         error == ENFILE || error == ENOBUFS || error == ENOMEM || error == EPERM;
}

enum class Admission { Serve, Refuse, Stop };

// At the cap, makes room for a new connection by closing the kept-alive connection that has
// been idle longest; when none can give way, the new one is answered 503. Waits only while
// even the refusals are at their cap.
Admission admit(MediaServerState& state, std::unique_lock<std::mutex>& lock) {
  for (;;) {
    state.changed.wait(lock, [&] { return state.stopping || state.can_take_one_more(); });
    if (state.stopping) return Admission::Stop;
    if (state.open_connections() < state.options.max_connections) return Admission::Serve;
    auto idle = state.longest_idle();
    if (idle != state.connections.end()) {
      idle->second.closing = true;
      // Its thread wakes from its read, ends and closes the socket.
      ::shutdown(idle->first, SHUT_RDWR);
      return Admission::Serve;
    }
    // The idle one seen a moment ago has begun a request since.
    if (state.refusing < state.options.max_connections) return Admission::Refuse;
  }
}

void media_server_loop(std::shared_ptr<MediaServerState> state) {
  for (;;) {
    {
      // Accepts only when the new connection can be answered at once.
      std::unique_lock lock(state->mutex);
      state->changed.wait(lock, [&] { return state->stopping || state->can_take_one_more(); });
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

    std::unique_lock lock(state->mutex);
    const Admission admission = admit(*state, lock);
    if (admission == Admission::Stop) {
      ::close(fd);
      return;
    }
    const bool refuse = admission == Admission::Refuse;
    // A refused connection is listed too (as closing, outside the count), so stopping wakes it.
    state->connections[fd] = MediaServerState::Connection{std::nullopt, false, refuse};
    if (refuse) ++state->refusing;
    try {
      if (refuse) {
        std::thread(run_refusal, state, fd).detach();
      } else {
        std::thread(run_connection, state, fd).detach();
      }
    } catch (const std::system_error&) {
      state->connections.erase(fd);
      if (refuse) --state->refusing;
      ::close(fd);
    }
  }
}

}  // namespace

MediaServer::MediaServer(std::shared_ptr<MediaServerState> state) : state_(std::move(state)) {}

Result<std::unique_ptr<MediaServer>> MediaServer::start(MediaServerOptions options) {
  if (!options.documents_root) options.documents_root = [] { return app_documents_dir(); };
  if (!options.output_folders) options.output_folders = [] { return remembered_output_folders(); };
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
    for (const auto& entry : state_->connections) ::shutdown(entry.first, SHUT_RDWR);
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
