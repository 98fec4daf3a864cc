/*
 * Wraps POSIX file calls so that failures come back as text, and implements PendingFile, which
 * writes under a temporary name and then renames within the same folder. An empty temp_path_ marks
 * a file that was placed or moved from, and an fd_ of -1 one that is closed; discard relies on
 * both, so the destructor unlinks a file that was not placed. Both place methods close the
 * descriptor first, so writing must be finished by then.
 */
#include "commands/file_ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace tessaloom {
namespace {

// The process id and counter separate processes and calls; the clock part makes a clash with a
// leftover from an earlier process of the same id unlikely. create still handles a clash.
std::string temp_name() {
  static std::atomic<unsigned> counter{0};
  auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  return ".tessaloom-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(static_cast<unsigned long long>(tick) % 1000000007ULL) + ".part";
}

// lstat looks at a link itself, so a dangling symlink counts as a taken name; stat would report it
// as missing.
bool file_exists_no_follow(const std::filesystem::path& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string os_error_text(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

std::string os_error_text(const std::error_code& error) {
  // In these two categories the value is an errno number; other categories supply their own
  // wording.
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    return os_error_text(error.value());
  }
  return error.message();
}

Status create_folder_chain(const std::filesystem::path& folder) {
  if (folder.empty()) return success();
  // The system call reads a C string, which ends at the first NUL, so a different, shorter path
  // would be created.
  if (has_nul(folder.native())) return Failure{os_error_text(EINVAL)};
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Failure{os_error_text(error)};
  return success();
}

Status write_all(int fd, std::string_view bytes) {
  // write may accept less than it was offered: if 4 of 10 bytes are taken, the view shrinks and
  // the next pass offers the other 6.
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failure{os_error_text(errno)};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return success();
}

// Copies from the current offset of `from` to its end. The null offsets make copy_file_range
// advance both descriptors, so when it gives way to the read loop, copying resumes where it
// stopped.
Status copy_contents(int from, int to) {
  bool in_kernel = true;
  std::string buffer;
  while (true) {
    if (in_kernel) {
      ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
      if (copied == 0) return success();
      if (copied > 0) continue;
      if (errno == EINTR) continue;
      // These errors can mean that the kernel cannot copy between this pair of files, so plain
      // reads and writes take over. Others, such as ENOSPC, end the copy.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
          errno != EBADF) {
        return Failure{os_error_text(errno)};
      }
      in_kernel = false;
      buffer.resize(1 << 20);
    }
    ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0) return success();
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure{os_error_text(errno)};
    }
    if (auto written = write_all(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        !written) {
      return written;
    }
  }
}

Result<int> open_regular_for_reading(const std::filesystem::path& path) {
  if (has_nul(path.native())) return Failure{os_error_text(EINVAL)};
  // Non-blocking so that opening a FIFO returns at once instead of waiting for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure{os_error_text(errno)};
  struct stat info{};
  if (::fstat(fd, &info) != 0) {
    // close may overwrite errno, so the cause is kept first.
    int error = errno;
    ::close(fd);
    return Failure{os_error_text(error)};
  }
  // The type is taken from the open descriptor, so it describes the file that will be read even if
  // the path is replaced meanwhile.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    if (S_ISDIR(info.st_mode)) return Failure{os_error_text(EISDIR)};
    return Failure{kNotRegularFile};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Result<PendingFile> PendingFile::create(const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temp_path = folder / temp_name();
    // O_EXCL refuses an existing name, symlinks included, so another file is never opened or
    // truncated. EEXIST leads to a fresh name; any other error, such as a missing folder, ends the
    // loop at once.
    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return PendingFile(folder, std::move(temp_path), fd);
    if (errno != EEXIST) return Failure{os_error_text(errno)};
  }
  return Failure{os_error_text(EEXIST)};
}

// A moved-from path has an unspecified value, so the source is cleared explicitly; otherwise its
// destructor could unlink the file this object now owns.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      temp_path_(std::move(other.temp_path_)),
      fd_(std::exchange(other.fd_, -1)) {
  other.temp_path_.clear();
}

PendingFile::~PendingFile() { discard(); }

void PendingFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

Status PendingFile::close_file() {
  // Already closed counts as success, so the call can be repeated.
  if (fd_ < 0) return success();
  // A write error of delayed allocation (a full disk over NFS, say) may first show here.
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return Failure{os_error_text(errno)};
  return success();
}

// With "photo.png" taken it tries "photo-2.png", then "photo-3.png", up to 9999. EEXIST from
// either the rename or the link moves on to the next number. On failure temp_path_ stays set, so
// the destructor removes the temporary file.
Result<std::string> PendingFile::place_without_replacing(const std::string& name) {
  if (auto closed = close_file(); !closed) return closed.failure();
  for (unsigned n = 1; n < 10000; ++n) {
    std::string candidate = n == 1 ? name : alternative_name(name, n);
    std::filesystem::path target = folder_ / candidate;
    if (::renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
        0) {
      temp_path_.clear();
      return candidate;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return Failure{os_error_text(errno)};

    // The file system cannot rename without replacing: a hard link refuses to replace too.
    if (::link(temp_path_.c_str(), target.c_str()) == 0) {
      ::unlink(temp_path_.c_str());
      temp_path_.clear();
      return candidate;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return Failure{os_error_text(errno)};

    // Neither is supported (some removable media): check, then rename.
    if (file_exists_no_follow(target)) continue;
    if (::rename(temp_path_.c_str(), target.c_str()) != 0) return Failure{os_error_text(errno)};
    temp_path_.clear();
    return candidate;
  }
  return Failure{os_error_text(EEXIST)};
}

Status PendingFile::place_replacing(const std::string& name) {
  if (auto closed = close_file(); !closed) return closed;
  std::filesystem::path target = folder_ / name;
  // rename swaps the target in one step, so a reader opening the name gets either the old file or
  // the complete new one.
  if (::rename(temp_path_.c_str(), target.c_str()) != 0) return Failure{os_error_text(errno)};
  temp_path_.clear();
  return success();
}

// Inserts the number before the last dot: "a.tar.gz" with 2 gives "a.tar-2.gz". Without a dot the
// suffix is empty, so "notes" gives "notes-2".
std::string alternative_name(std::string_view name, unsigned n) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) dot = name.size();
  std::string result(name.substr(0, dot));
  result.append("-").append(std::to_string(n)).append(name.substr(dot));
  return result;
}

}  // namespace tessaloom
