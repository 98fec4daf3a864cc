/*
 * Moves bytes between a non-blocking socket and memory or a file by trying the system call first
 * and polling only when it would block. Reads share one absolute deadline, while each wait for
 * writing gets the full write timeout afresh, so a slow peer that keeps taking data is not timed
 * out. File bodies go through sendfile and fall back to a pread loop over write_all when the
 * kernel declines.
 */
#include "media_server/socket_stream.hpp"

#include <errno.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/error.hpp>
#include <memory>

namespace tessaloom {
namespace {

// One sendfile call moves at most this much, so a single response never pins more than a
// chunk's worth of socket work at a time.
constexpr std::size_t kFileChunk = 1 << 20;
// Used only when the kernel cannot send the file directly.
constexpr std::size_t kCopyBuffer = 256 << 10;

boost::system::error_code errno_code(int error) {
  return {error, boost::system::system_category()};
}

// Waits for events on fd for at most timeout; true when one arrived.
bool wait_for(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd entry{fd, events, 0};
  for (;;) {
    // poll takes an int, so the wait is clamped: a deadline left at time_point::max() polls for 1
    // << 30 ms, about 12 days, at a time.
    auto millis = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 1 << 30));
    int ready = ::poll(&entry, 1, millis);
    // A hang-up or socket error counts as ready too; the caller's next system call reports it.
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

std::size_t SocketStream::read_into(void* data, std::size_t size, boost::system::error_code& ec) {
  for (;;) {
    ssize_t n = ::recv(fd_, data, size, 0);
    if (n > 0) {
      ec = {};
      return static_cast<std::size_t>(n);
    }
    if (n == 0) {
      ec = boost::asio::error::eof;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      ec = errno_code(errno);
      return 0;
    }
    // Tested only after recv finds nothing, so bytes already queued are still delivered past the
    // deadline.
    auto now = Clock::now();
    if (now >= read_deadline_) {
      ec = boost::asio::error::timed_out;
      return 0;
    }
    // Rounded up, because 0.4 ms cut to 0 would make poll return at once and this loop spin.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(read_deadline_ - now);
    // A false result before the deadline, as after a clamped wait, goes back to recv.
    if (!wait_for(fd_, POLLIN, left) && Clock::now() >= read_deadline_) {
      ec = boost::asio::error::timed_out;
      return 0;
    }
  }
}

std::size_t SocketStream::write_from(const iovec* parts, std::size_t count,
                                     boost::system::error_code& ec) {
  if (count == 0) {
    ec = {};
    return 0;
  }
  msghdr message{};
  message.msg_iov = const_cast<iovec*>(parts);
  message.msg_iovlen = count;
  // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
  int flags = MSG_NOSIGNAL | (more_follows_ ? MSG_MORE : 0);
  for (;;) {
    ssize_t n = ::sendmsg(fd_, &message, flags);
    if (n >= 0) {
      ec = {};
      return static_cast<std::size_t>(n);
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      ec = errno_code(errno);
      return 0;
    }
    if (!wait_writable()) {
      ec = boost::asio::error::timed_out;
      return 0;
    }
  }
}

bool SocketStream::wait_writable() { return wait_for(fd_, POLLOUT, write_timeout_); }

bool SocketStream::write_all(const void* data, std::size_t size) {
  auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    iovec part{const_cast<char*>(bytes), size};
    boost::system::error_code ec;
    std::size_t n = write_from(&part, 1, ec);
    if (ec) return false;
    bytes += n;
    size -= n;
  }
  return true;
}

bool SocketStream::send_file(int file_fd, std::uint64_t offset, std::uint64_t length) {
  auto position = static_cast<off_t>(offset);
  while (length > 0) {
    auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, kFileChunk));
    // sendfile advances position itself, so after a partial send position and length both describe
    // what remains.
    ssize_t n = ::sendfile(fd_, file_fd, &position, chunk);
    if (n > 0) {
      length -= static_cast<std::uint64_t>(n);
      continue;
    }
    if (n == 0) return false;  // the file is shorter than it was when the answer began
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_writable()) return false;
      continue;
    }
    if (errno == EINVAL || errno == ENOSYS) {
      // Resumes at position with the remaining length, so bytes already sent are not repeated.
      return copy_file(file_fd, static_cast<std::uint64_t>(position), length);
    }
    return false;
  }
  return true;
}

bool SocketStream::copy_file(int file_fd, std::uint64_t offset, std::uint64_t length) {
  auto buffer = std::make_unique<char[]>(kCopyBuffer);
  while (length > 0) {
    auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBuffer));
    ssize_t n = ::pread(file_fd, buffer.get(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before length bytes were read, a failure here as in send_file.
    if (n <= 0) return false;
    if (!write_all(buffer.get(), static_cast<std::size_t>(n))) return false;
    offset += static_cast<std::uint64_t>(n);
    length -= static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace tessaloom
