#include "media_server/media_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace tessaloom {
namespace {

std::optional<std::filesystem::path> canonical_path(const char* path) {
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path, nullptr), &::free);
  if (!resolved) return std::nullopt;
  return std::filesystem::path(resolved.get());
}

// Where the kernel says an open descriptor leads.
std::optional<std::filesystem::path> descriptor_path(int fd) {
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  char target[PATH_MAX];
  ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
  return std::filesystem::path(std::string(target, static_cast<std::size_t>(length)));
}

}  // namespace

bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto [root_end, path_end] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end();
}

bool media_file_readable_at(int fd, std::uint64_t offset) {
  char byte;
  for (;;) {
    ssize_t n = ::pread(fd, &byte, 1, static_cast<off_t>(offset));
    if (n >= 0) return n == 1;
    if (errno != EINTR) return false;
  }
}

MediaFileOutcome open_media_file(std::string_view path, const std::filesystem::path& root) {
  // A NUL would silently cut the path short at the system call; a relative path would be
  // read against whatever the process's working folder happens to be.
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) {
    return MediaFileError::NotFound;
  }
  auto canonical_root = canonical_path(root.c_str());
  if (!canonical_root) return MediaFileError::NotFound;
  auto resolved = canonical_path(std::string(path).c_str());
  if (!resolved || !path_is_within(*resolved, *canonical_root)) return MediaFileError::NotFound;

  // Non-blocking, so that opening a FIFO cannot hang the connection; no link at the end,
  // since the canonical path has none unless one was swapped in just now.
  UniqueFd fd(::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return MediaFileError::CannotOpen;

  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return MediaFileError::CannotRead;
  if (!S_ISREG(info.st_mode)) return MediaFileError::CannotOpen;

  // An earlier component may have been swapped for a link between the check and the open:
  // ask where the descriptor really leads. Without an answer, refuse rather than guess.
  auto opened = descriptor_path(fd.get());
  if (!opened || !path_is_within(*opened, *canonical_root)) return MediaFileError::NotFound;

  return OpenedMediaFile{std::move(fd), static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace tessaloom
