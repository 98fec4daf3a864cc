/*
 * Serves scripted HTTP replies over IPv4 sockets from one background thread, which accepts a
 * connection, reads one request, records it, passes it to the script and writes the returned bytes
 * unchanged. Waits for connections and request bytes also watch a stop pipe, so the destructor can
 * end them with a single byte. The recorded requests are shared with the test's threads and
 * guarded by a mutex.
 */
#include "support/raw_http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace tessaloom::testing {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, so bytes above 127 must
           // go through unsigned char first.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Waits until `fd` is readable or the stop pipe fires; false when stopping.
bool wait_readable(int fd, int stop_fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  while (true) {
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0) return false;
    // Checked before fd, so stopping wins when both are ready.
    if (fds[1].revents != 0) return false;
    // A hang-up or error counts as readable too; the caller's recv or accept4 then reports what
    // happened.
    if (fds[0].revents != 0) return true;
  }
}

RawRequest parse_head(const std::string& head) {
  RawRequest request;
  request.head = head;
  std::size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const auto first_space = request_line.find(' ');
  const auto second_space = request_line.find(' ', first_space + 1);
  request.method = request_line.substr(0, first_space);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2 characters
  // from index 4.
  request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
  std::size_t pos = line_end + 2;
  while (pos < head.size()) {
    line_end = head.find("\r\n", pos);
    if (line_end == std::string::npos || line_end == pos) break;
    const std::string_view line(head.data() + pos, line_end - pos);
    const auto colon = line.find(':');
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
    pos = line_end + 2;
  }
  return request;
}

}  // namespace

std::string RawRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return "";
}

// Tells a header sent with an empty value from one that was not sent; header() returns "" for
// both.
bool RawRequest::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& entry) { return iequals(entry.first, name); });
}

RawHttpServer::RawHttpServer(Script script, std::string address)
    : script_(std::move(script)), address_(std::move(address)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the kernel pick a free port, which getsockname reads back below, so several
  // servers can run side by side.
  addr.sin_port = 0;
  if (listen_fd_ < 0 || ::inet_pton(AF_INET, address_.c_str(), &addr.sin_addr) != 1 ||
      ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0 ||
      ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    throw std::runtime_error("test server could not listen on " + address_);
  }
  socklen_t length = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &length);
  port_ = ntohs(addr.sin_port);
  // Started last, because serve() uses the listening socket and the stop pipe without a lock.
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
  const char byte = 1;
  // The byte is never read, so the pipe stays readable and ends each later wait as well: first the
  // one in serve_connection(), then the one in serve().
  [[maybe_unused]] const auto written = ::write(stop_pipe_[1], &byte, 1);
  // Must come before the closes, or the thread could poll a descriptor that is closed or already
  // reused.
  thread_.join();
  ::close(listen_fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::string RawHttpServer::origin() const { return "http://" + address_ + ":" + std::to_string(port_); }

std::vector<RawRequest> RawHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawHttpServer::serve() {
  while (wait_readable(listen_fd_, stop_pipe_[0])) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    serve_connection(fd);
    ::close(fd);
  }
}

void RawHttpServer::serve_connection(int fd) {
  std::string data;
  char buffer[16384];
  std::size_t head_end = std::string::npos;
  // The blank line may arrive split over two reads, so each pass searches everything received so
  // far.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (!wait_readable(fd, stop_pipe_[0])) return;
    const auto got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  // The + 2 keeps the line break after the last header, which parse_head needs to accept that
  // line.
  RawRequest request = parse_head(data.substr(0, head_end + 2));
  const std::string length_text = request.header("Content-Length");
  const std::size_t length = length_text.empty() ? 0 : std::strtoull(length_text.c_str(), nullptr, 10);
  // A read that completes the head may also carry the start of the body; those bytes count towards
  // the length.
  std::string body = data.substr(head_end + 4);
  while (body.size() < length) {
    if (!wait_readable(fd, stop_pipe_[0])) return;
    const auto got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    body.append(buffer, static_cast<std::size_t>(got));
  }
  request.body = body.substr(0, length);
  {
    // Recorded before the reply goes out, so a client that has its answer finds the request in
    // requests(). The lock ends with this block, which lets the script call requests() without
    // deadlock.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }

  const RawReply reply = script_(request);
  std::size_t sent = 0;
  while (sent < reply.bytes.size()) {
    // MSG_NOSIGNAL turns a client that has hung up into an error return instead of a SIGPIPE that
    // would end the test process.
    const auto n = ::send(fd, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
  if (reply.stall) {
    // Hold the connection until the test ends; the client has to give up on its own.
    pollfd stop{stop_pipe_[0], POLLIN, 0};
    ::poll(&stop, 1, -1);
  }
}

std::string http_response(std::string_view status_line, std::string_view body, std::string_view extra_headers) {
  std::string response = "HTTP/1.1 ";
  response += status_line;
  response += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
  response += extra_headers;
  response += "\r\n";
  response += body;
  return response;
}

}  // namespace tessaloom::testing
