/*
 * Runs a real media server on a temporary folder and talks to it over plain sockets, so the tests
 * see the exact bytes of an answer. The fixture builds the folder, starts the server and reaches
 * its settings through callbacks that read the fixture's own members. A request goes from
 * page_target and request through TestClient::send, and read_answer parses the reply. Bytes
 * received beyond one answer wait in pending_ for the next read, so the order of reads on a
 * connection matters. The reads keep to a deadline, which needs the socket to be non-blocking.
 */
#include "media_test_support.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <cctype>
#include <fstream>

namespace tessaloom::testing {
namespace {

using Clock = std::chrono::steady_clock;

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, which a plain char above 127 can have, hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> HttpAnswer::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // When a header is repeated, the first one is returned; use headers directly to see the
    // others.
    if (iequal(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> HttpAnswer::header_names() const {
  std::vector<std::string> names;
  for (const auto& entry : headers) names.push_back(entry.first);
  return names;
}

TestClient::TestClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fd_.reset();
  // The socket becomes non-blocking only after connect, which would otherwise return before the
  // connection is made. A failed connect is not reported here; it just leaves fd_ reset.
  if (fd_.valid()) ::fcntl(fd_.get(), F_SETFL, O_NONBLOCK);
}

bool TestClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE and
    // end the whole test program.
    ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EAGAIN) {
      // The send buffer is full because the server is not reading. The ten seconds apply to each
      // wait, not to the whole send.
      pollfd entry{fd_.get(), POLLOUT, 0};
      if (::poll(&entry, 1, 10000) <= 0) return false;
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void TestClient::shutdown_both() { ::shutdown(fd_.get(), SHUT_RDWR); }

namespace {

// Appends what arrives before the deadline; false on close, error or timeout.
bool receive_more(int fd, std::string& into, Clock::time_point deadline) {
  char buffer[64 * 1024];
  for (;;) {
    // Reading comes before the look at the clock, so bytes that have already arrived are taken
    // even when the deadline has passed. read_raw relies on this.
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    // The time left is worked out anew in each round, so an interrupted or empty wake-up does not
    // extend the total wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    ::poll(&entry, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

std::optional<HttpAnswer> TestClient::read_answer(bool head, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::size_t header_end;
  // pending_ is searched before the socket is read, since an earlier read may have brought in this
  // answer too.
  while ((header_end = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (!receive_more(fd_.get(), pending_, deadline)) return std::nullopt;
  }
  HttpAnswer answer;
  // The view keeps the "\r\n" of the last header, so each line ends the same way and the loop
  // below runs until nothing is left. It points into pending_, which must not change before the
  // erase.
  std::string_view head_text(pending_.data(), header_end + 2);
  auto line_end = head_text.find("\r\n");
  std::string_view status_line = head_text.substr(0, line_end);
  auto space = status_line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // The three characters after the first space: "HTTP/1.1 206 Partial Content" gives 206.
  answer.status = static_cast<unsigned>(std::atoi(std::string(status_line.substr(space + 1, 3)).c_str()));
  head_text.remove_prefix(line_end + 2);
  while (!head_text.empty()) {
    auto end = head_text.find("\r\n");
    std::string_view line = head_text.substr(0, end);
    auto colon = line.find(':');
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    answer.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    head_text.remove_prefix(end + 2);
  }
  pending_.erase(0, header_end + 4);

  // A HEAD answer announces a length but sends no bytes, so its length is taken as 0. A missing
  // Content-Length also counts as 0.
  std::size_t length = head ? 0 : std::stoull(answer.header("Content-Length").value_or("0"));
  while (pending_.size() < length) {
    if (!receive_more(fd_.get(), pending_, deadline)) return std::nullopt;
  }
  answer.body = pending_.substr(0, length);
  // Only this answer's body is removed; what follows belongs to the next one.
  pending_.erase(0, length);
  return answer;
}

std::size_t TestClient::read_raw(std::size_t limit, std::chrono::milliseconds timeout) {
  // Waits for the first bytes, then takes only what is already there.
  std::string chunk = std::move(pending_);
  // A moved-from string has no guaranteed content, so it is emptied explicitly.
  pending_.clear();
  if (chunk.empty() && !receive_more(fd_.get(), chunk, Clock::now() + timeout)) return 0;
  // A deadline of "now" never waits. The limit is checked before each receive, so the last one can
  // carry the count past it.
  while (chunk.size() < limit && receive_more(fd_.get(), chunk, Clock::now())) {
  }
  return chunk.size();
}

std::size_t TestClient::read_until_closed(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // Body bytes that read_answer left behind are part of the count. The total alone does not tell a
  // close from a timeout.
  std::size_t total = pending_.size();
  pending_.clear();
  std::string chunk;
  while (receive_more(fd_.get(), chunk, deadline)) {
    total += chunk.size();
    chunk.clear();
  }
  return total;
}

// Data that arrives meanwhile is thrown away, so this suits only a connection whose remaining
// bytes no longer matter.
bool TestClient::closed_within(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::recv(fd_.get(), buffer, sizeof buffer, 0);
    if (n == 0) return true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) return true;  // reset counts as closed
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (n < 0) {
      pollfd entry{fd_.get(), POLLIN, 0};
      ::poll(&entry, 1, static_cast<int>(left.count()));
    }
  }
}

std::string page_target(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string target = "/";
  // The bytes are taken as unsigned so that the shift and the mask below give two digits from 0 to
  // 15: "/" is 0x2F and becomes "%2F".
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      target.push_back(static_cast<char>(c));
    } else {
      target.push_back('%');
      target.push_back(kHex[c >> 4]);
      target.push_back(kHex[c & 15]);
    }
  }
  return target;
}

std::string request(std::string_view method, std::string_view target, std::uint16_t port,
                    std::string_view extra_headers) {
  std::string text(method);
  text += " ";
  text += target;
  text += " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
  // Each extra header must bring its own "\r\n"; the one added after them is the blank line that
  // ends the request.
  text += extra_headers;
  text += "\r\n";
  return text;
}

std::string patterned_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The start value is fixed, so each call yields the same sequence and a shorter result is the
  // beginning of a longer one. It must not be 0, because the shifts and xors would then give only
  // zeros.
  std::uint32_t state = 2463534242u;
  for (auto& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state);
  }
  return bytes;
}

MediaServerOptions MediaServerTest::default_options() {
  MediaServerOptions options;
  // The callbacks hold this fixture's address, so the server must be gone before the fixture is.
  // TearDown sees to that by resetting it first.
  options.documents_root = [this]() -> Result<std::filesystem::path> {
    if (!documents_available_) return Failure{"Could not find documents directory"};
    return root_;
  };
  options.output_folders = [this] { return output_folders_; };
  return options;
}

void MediaServerTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "media-test-XXXXXX").string();
  // mkdtemp creates the folder and writes its final name into pattern, so temp_ can be set only
  // afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  temp_ = pattern;
  root_ = temp_ / "Documents" / "Tessaloom";
  std::filesystem::create_directories(root_ / "Outputs");
  restart(default_options());
}

void MediaServerTest::TearDown() {
  server_.reset();
  std::error_code ignored;
  // With an error code these calls do not throw, so a failed clean-up does not fail a test.
  std::filesystem::permissions(temp_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(temp_, ignored);
}

void MediaServerTest::restart(MediaServerOptions options) {
  // The old server is gone before the new one starts. The port may differ afterwards, so call
  // port() again after a restart.
  server_.reset();
  auto started = MediaServer::start(std::move(options));
  ASSERT_TRUE(started.ok()) << started.error();
  server_ = std::move(*started);
}

std::filesystem::path MediaServerTest::write_file(const std::filesystem::path& relative,
                                                  const std::string& content) {
  auto path = root_ / relative;
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

HttpAnswer MediaServerTest::exchange(std::string_view method, std::string_view target,
                                     std::string_view extra_headers) {
  TestClient client(port());
  EXPECT_TRUE(client.send(request(method, target, port(), extra_headers)));
  auto answer = client.read_answer(method == "HEAD");
  EXPECT_TRUE(answer.has_value()) << method << " " << target;
  // After a failure the caller gets an empty answer with status 0, so its own status check fails
  // as well and the test goes on.
  return answer.value_or(HttpAnswer{});
}

}  // namespace tessaloom::testing
