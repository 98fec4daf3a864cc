// Load generator for the media server benchmark: keep-alive connections on loopback, each
// sending GETs back to back (1 MiB ranges at random offsets, or whole files) and reading the
// bodies into a small buffer. Prints the figures as "key=value" words on one line.
//
//   media_load --port N --target /path --size BYTES --mode range|whole
//              [--connections C] [--seconds S] [--requests-per-connection R]
//   media_load --free-port      prints a free loopback port

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// A range request asks for 1 MiB (1,048,576 bytes). A target shorter than that is asked for whole,
// from offset 0, because run_connection clips the length to the bytes left after the offset.
constexpr std::uint64_t kRange = 1 << 20;

// Filled by main before a thread starts and only read afterwards, so the threads share it without
// a lock. The size must be the target's exact length: whole-file answers are compared with it and
// range offsets are drawn from it.
struct Settings {
  int port = 0;
  std::string target;
  std::uint64_t size = 0;
  bool ranges = true;
  int connections = 4;
  double seconds = 5;
  long requests_per_connection = 0;  // 0: until the time is up
};

// Shared by the connection threads, which add to it without a lock; main prints it after joining
// them. A connection adds at most one failure, since it ends at the first, and the bytes of a
// failed answer are not counted.
struct Totals {
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<std::uint64_t> requests{0};
  std::atomic<std::uint64_t> failures{0};
};

// Returns a connected descriptor that the caller must close, or -1 when the connection is refused,
// in which case the socket is already closed here.
int connect_loopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // Turns off Nagle's algorithm, so a small request leaves at once instead of possibly waiting for
  // an acknowledgement and adding that delay to the figures.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

bool send_all(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // The call may accept only part of the text, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error return; without it SIGPIPE would end the whole process.
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one answer; returns its body length, or -1 when it is not the expected one.
long long read_answer(int fd, std::vector<char>& buffer, std::uint64_t expected_length) {
  std::string head;
  std::size_t end;
  std::size_t body_start_len = 0;
  char* data = buffer.data();
  // Collects header bytes until the blank line. The search covers everything gathered so far, so a
  // terminator split between two reads is still found.
  for (;;) {
    ssize_t n = ::recv(fd, data, 4096, 0);
    if (n <= 0) return -1;
    head.append(data, static_cast<std::size_t>(n));
    if ((end = head.find("\r\n\r\n")) != std::string::npos) break;
  }
  // The last read may already hold the start of the body. With the blank line at 196 and 500 bytes
  // gathered, the header takes 200 and 300 belong to the body, so 1,048,276 bytes of a 1 MiB range
  // are left to read.
  body_start_len = head.size() - (end + 4);
  if (head.compare(0, 9, "HTTP/1.1 ") != 0 || (head[9] != '2')) return -1;
  // A match beyond the blank line lies in the body and is not accepted. Both spellings are 18
  // characters long with their line break and space, which is the offset used to reach the digits.
  auto at = head.find("\r\nContent-Length: ");
  if (at == std::string::npos || at > end) at = head.find("\r\ncontent-length: ");
  if (at == std::string::npos || at > end) return -1;
  std::uint64_t length = std::strtoull(head.c_str() + at + 18, nullptr, 10);
  // A server that ignores the Range header and sends a longer file is counted as a failure here,
  // not as extra throughput.
  if (length != expected_length) return -1;
  std::uint64_t left = length - body_start_len;
  // Each read overwrites the last, since only the count matters. Capping a read at what is left
  // keeps it from taking bytes of a following answer on the same connection.
  while (left > 0) {
    ssize_t n = ::recv(fd, data, std::min<std::uint64_t>(left, buffer.size()), 0);
    if (n <= 0) return -1;
    left -= static_cast<std::uint64_t>(n);
  }
  return static_cast<long long>(length);
}

void run_connection(const Settings& settings, Totals& totals, Clock::time_point deadline, unsigned seed) {
  std::vector<char> buffer(256 << 10);
  std::mt19937_64 random(seed);
  // The upper bound is inclusive. A 5 MiB file gives offsets from 0 to 4,194,304, so a full range
  // always fits.
  std::uniform_int_distribution<std::uint64_t> offsets(0, settings.size > kRange ? settings.size - kRange : 0);
  std::string host = "Host: 127.0.0.1:" + std::to_string(settings.port) + "\r\n";
  int fd = connect_loopback(settings.port);
  if (fd < 0) {
    totals.failures++;
    return;
  }
  // The deadline is checked only between requests. One in flight is read to its end, so a run can
  // last longer than asked, and main divides by the measured time.
  for (long done = 0; Clock::now() < deadline; ++done) {
    if (settings.requests_per_connection > 0 && done >= settings.requests_per_connection) break;
    std::string request = "GET " + settings.target + " HTTP/1.1\r\n" + host;
    std::uint64_t expected = settings.size;
    if (settings.ranges) {
      std::uint64_t first = offsets(random);
      expected = std::min(kRange, settings.size - first);
      // The last position in a Range header is inclusive, hence the minus one: 1 MiB from offset
      // 100 is bytes=100-1048675.
      request += "Range: bytes=" + std::to_string(first) + "-" + std::to_string(first + expected - 1) + "\r\n";
    }
    request += "\r\n";
    long long got = send_all(fd, request) ? read_answer(fd, buffer, expected) : -1;
    if (got < 0) {
      // After a failure, unread bytes of the old answer could be taken for the next one, so the
      // connection is given up instead of reused.
      totals.failures++;
      break;
    }
    totals.bytes += static_cast<std::uint64_t>(got);
    totals.requests++;
  }
  ::close(fd);
}

// Binding to port 0, left by the zeroed address, makes the kernel choose a port, which getsockname
// reads back. The socket is closed so that a server can bind the port next.
int print_free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 1;
  }
  std::printf("%d\n", ntohs(address.sin_port));
  ::close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string key = argv[i];
    if (key == "--free-port") return print_free_port();
    if (i + 1 >= argc) {
      std::fprintf(stderr, "media_load: %s needs a value\n", key.c_str());
      return 2;
    }
    args[key] = argv[++i];
  }
  Settings settings;
  settings.port = std::atoi(args["--port"].c_str());
  settings.target = args["--target"];
  settings.size = std::strtoull(args["--size"].c_str(), nullptr, 10);
  settings.ranges = args["--mode"] != "whole";
  // Optional settings are tested with count because indexing the map would insert an empty string,
  // which would turn the default into 0.
  if (args.count("--connections")) settings.connections = std::atoi(args["--connections"].c_str());
  if (args.count("--seconds")) settings.seconds = std::atof(args["--seconds"].c_str());
  if (args.count("--requests-per-connection")) {
    settings.requests_per_connection = std::atol(args["--requests-per-connection"].c_str());
  }
  if (settings.port <= 0 || settings.target.empty() || settings.size == 0) {
    std::fprintf(stderr, "media_load: --port, --target and --size are required\n");
    return 2;
  }

  Totals totals;
  auto start = Clock::now();
  auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.seconds));
  std::vector<std::thread> threads;
  for (int i = 0; i < settings.connections; ++i) {
    // Each connection has a fixed seed of its own (1234, 1235 and so on), so offsets repeat from
    // run to run but differ between connections. The threads hold references to locals of main, so
    // they must be joined before it returns.
    threads.emplace_back(run_connection, std::cref(settings), std::ref(totals), deadline, 1234u + static_cast<unsigned>(i));
  }
  for (auto& thread : threads) thread.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  double mib_per_second = static_cast<double>(totals.bytes) / (1 << 20) / elapsed;
  std::printf("requests=%llu bytes=%llu failures=%llu seconds=%.3f mib_per_s=%.1f\n",
              static_cast<unsigned long long>(totals.requests.load()),
              static_cast<unsigned long long>(totals.bytes.load()),
              static_cast<unsigned long long>(totals.failures.load()), elapsed, mib_per_second);
  return totals.failures > 0 ? 1 : 0;
}
