#pragma once
// A scripted HTTP/1.1 server on a loopback address for tests of outgoing requests. It reads
// each request as sent (head bytes kept verbatim), answers with the raw bytes the script
// returns and closes the connection, so tests can send odd status lines, cut-off bodies and
// redirect chains. Connections are served one at a time.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessaloom::testing {

struct RawRequest {
  std::string method;
  std::string target;                                        // as on the request line
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;
  std::string head;  // the request line and headers, verbatim

  // The first value of a header (names compared without regard to case), or "" when absent.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

struct RawReply {
  std::string bytes;
  // Keep the connection open after writing until the server stops (a stalled peer).
  bool stall = false;
};

class RawHttpServer {
 public:
  using Script = std::function<RawReply(const RawRequest&)>;

  explicit RawHttpServer(Script script, std::string address = "127.0.0.1");
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  // "http://<address>:<port>"
  std::string origin() const;
  std::vector<RawRequest> requests() const;

 private:
  void serve();
  void serve_connection(int fd);

  Script script_;
  std::string address_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RawRequest> requests_;
  std::thread thread_;
};

// A complete response with Content-Length, "Connection: close" and the given status line
// (e.g. "404 Model Missing") and extra header lines (each ending in "\r\n").
std::string http_response(std::string_view status_line, std::string_view body,
                          std::string_view extra_headers = "");

}  // namespace tessaloom::testing
