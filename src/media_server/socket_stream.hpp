#pragma once
// A connected TCP socket as a synchronous stream for the HTTP layer, with the waits bounded:
// reading stops at a deadline, and writing gives up when the peer takes nothing for a while.
// The socket is non-blocking; every wait is a poll with a timeout.

#include <sys/uio.h>

#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tessaloom {

class SocketStream {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SocketStream(int fd) : fd_(fd) {}

  int native_handle() const { return fd_; }

  // Reads fail with timed_out once the deadline has passed.
  void set_read_deadline(Clock::time_point deadline) { read_deadline_ = deadline; }
  // A write fails with timed_out when the peer accepts nothing for this long.
  void set_write_timeout(std::chrono::milliseconds timeout) { write_timeout_ = timeout; }
  // While set, writes tell the kernel more data follows, so a header and its body share
  // packets.
  void set_more_follows(bool more) { more_follows_ = more; }

  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& buffers, boost::system::error_code& ec) {
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers); ++it) {
      boost::asio::mutable_buffer buffer(*it);
      if (buffer.size() > 0) return read_into(buffer.data(), buffer.size(), ec);
    }
    ec = {};
    return 0;
  }

  template <class ConstBufferSequence>
  std::size_t write_some(const ConstBufferSequence& buffers, boost::system::error_code& ec) {
    iovec parts[kMaxParts];
    std::size_t count = 0;
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers) && count < kMaxParts; ++it) {
      boost::asio::const_buffer buffer(*it);
      if (buffer.size() == 0) continue;
      parts[count++] = iovec{const_cast<void*>(buffer.data()), buffer.size()};
    }
    return write_from(parts, count, ec);
  }

  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& buffers) {
    boost::system::error_code ec;
    std::size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

  template <class ConstBufferSequence>
  std::size_t write_some(const ConstBufferSequence& buffers) {
    boost::system::error_code ec;
    std::size_t n = write_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

  // Writes all of data, waiting as write_some does.
  bool write_all(const void* data, std::size_t size);

  // Sends length bytes of file_fd from offset straight from the page cache, in bounded
  // chunks. False when the peer stalls or goes away, or the file ends early.
  bool send_file(int file_fd, std::uint64_t offset, std::uint64_t length);

  // Waits until the socket can take more data; false on timeout or a closed peer.
  bool wait_writable();

 private:
  static constexpr std::size_t kMaxParts = 16;

  std::size_t read_into(void* data, std::size_t size, boost::system::error_code& ec);
  std::size_t write_from(const iovec* parts, std::size_t count, boost::system::error_code& ec);
  bool copy_file(int file_fd, std::uint64_t offset, std::uint64_t length);

  int fd_;
  Clock::time_point read_deadline_ = Clock::time_point::max();
  std::chrono::milliseconds write_timeout_{30000};
  bool more_follows_ = false;
};

}  // namespace tessaloom
