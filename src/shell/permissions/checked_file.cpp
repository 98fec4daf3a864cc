/*
 * Opens a file without following links and reads it through the descriptor it then holds, so later
 * reads concern the file that was opened, whatever its path leads to by then. read takes an exact
 * range and leaves the file position alone, while read_all starts at that position and moves it to
 * the end.
 */
#include "shell/permissions/checked_file.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tessaloom {

Result<CheckedFile> CheckedFile::open(const std::filesystem::path& canonical) {
  open_how how{};
  // O_NONBLOCK: opening a FIFO must not wait for a writer (a regular file ignores it).
  how.flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  // O_NOFOLLOW concerns only the last part of the path; this flag extends the refusal to the
  // folders before it.
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd = ::syscall(SYS_openat2, AT_FDCWD, canonical.c_str(), &how, sizeof how);
  // ENOSYS means the kernel has no openat2. Other errors, such as ELOOP for a link on the way, are
  // final.
  if (fd < 0 && errno == ENOSYS) fd = ::open(canonical.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return Failure{"failed to open file at path: " + canonical.string() + " with error: " + std::strerror(errno)};
  return CheckedFile(static_cast<int>(fd));
}

CheckedFile::~CheckedFile() {
  // A moved-from object holds -1 and has nothing to close.
  if (fd_ >= 0) ::close(fd_);
}

bool CheckedFile::is_regular() const {
  struct stat info {};
  return ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

std::uint64_t CheckedFile::size() const {
  struct stat info {};
  // A failed fstat also gives 0, so 0 does not prove that the file is empty.
  return ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

Result<std::string> CheckedFile::read(std::uint64_t offset, std::uint64_t length) const {
  std::string out(length, '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    // A read may return less than asked: if 4 of 10 bytes arrive, the next round asks for 6 at
    // offset + 4.
    const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure{std::string("failed to read file: ") + std::strerror(errno)};
    if (got == 0) return Failure{"failed to read file: it ended early"};
    done += static_cast<std::size_t>(got);
  }
  return out;
}

Result<std::string> CheckedFile::read_all(std::uint64_t max_bytes) const {
  auto too_large = [max_bytes] {
    return Failure{"failed to read file: it is larger than " + std::to_string(max_bytes) +
                   " bytes, the most that is read into memory at once"};
  };
  const std::uint64_t expected = size();
  if (expected > max_bytes) return too_large();
  // Read to the end rather than trusting the size, which may change while reading.
  std::string out;
  out.reserve(static_cast<std::size_t>(expected));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure{std::string("failed to read file: ") + std::strerror(errno)};
    if (got == 0) return out;
    // Tested before appending, so a file that grows while being read cannot push the text past the
    // limit.
    if (out.size() + static_cast<std::uint64_t>(got) > max_bytes) return too_large();
    out.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace tessaloom
