/*
 * Unpacks a gzip-compressed tar archive and moves its files over an installed program.
 * install_package reads the archive front to back, one header block at a time: it checks the
 * header, then write_entry consumes exactly that entry's data and padding, leaving the stream at
 * the next header. Files collect in a staging folder, and their relative paths go into a list that
 * drives the final renames. Two small owner structs close the archive and delete the staging
 * folder on every return.
 */
#include "shell/plugins/updater/package_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/platform/installed_program.hpp"

namespace tessaloom::updater {
namespace fs = std::filesystem;
namespace {

constexpr size_t kBlock = 512;
// An honest package is a few hundred MiB at most; this stops a decompression bomb.
constexpr unsigned long long kMaxUnpackedBytes = 4ull << 30;

// gzclose also closes the descriptor given to gzdopen, so nothing else may close it once handle is
// set.
struct GzipFile {
  gzFile handle = nullptr;
  ~GzipFile() {
    if (handle) gzclose(handle);
  }
};

// Loops because gzread may return fewer bytes than asked. End of data and a read error both give
// false, so callers can't tell truncation from corruption. The 1 MiB cap keeps each request within
// gzread's unsigned size and int result.
bool read_exact(gzFile file, void* out, size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  while (size > 0) {
    int chunk = gzread(file, bytes, static_cast<unsigned>(std::min<size_t>(size, 1 << 20)));
    if (chunk <= 0) return false;
    bytes += chunk;
    size -= static_cast<size_t>(chunk);
  }
  return true;
}

// Header text fields have no terminating NUL when they fill their whole width, hence the bounded
// strnlen.
std::string field(const unsigned char* header, size_t offset, size_t length) {
  const char* start = reinterpret_cast<const char*>(header + offset);
  return std::string(start, strnlen(start, length));
}

// Skips leading spaces and NULs, then stops at the first one after a digit: "0000644" gives 6*64 +
// 4*8 + 4 = 420. A blank field gives 0, not nullopt; another character gives nullopt.
std::optional<unsigned long long> octal(const unsigned char* header, size_t offset, size_t length) {
  unsigned long long value = 0;
  bool any = false;
  for (size_t i = 0; i < length; ++i) {
    char c = static_cast<char>(header[offset + i]);
    if (c == '\0' || c == ' ') {
      if (any) break;
      continue;
    }
    if (c < '0' || c > '7') return std::nullopt;
    value = value * 8 + static_cast<unsigned>(c - '0');
    any = true;
  }
  return value;
}

// The sum covers the whole header with the eight checksum bytes counted as spaces, since the field
// could not hold its own sum.
bool checksum_ok(const unsigned char* header) {
  auto stored = octal(header, 148, 8);
  if (!stored) return false;
  unsigned long long sum = 0;
  for (size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : header[i];
  return sum == *stored;
}

// A relative path that stays inside the install folder, or nullopt.
std::optional<fs::path> safe_relative_path(std::string name) {
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  while (!name.empty() && name.back() == '/') name.pop_back();
  // Runs after the trimming above, so "./bin/app/" arrives as "bin/app", while a bare "./" has
  // become empty and is refused.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  fs::path path(name);
  for (const auto& component : path) {
    if (component == ".." || component == "." || component.empty()) return std::nullopt;
  }
  return path;
}

Failure failure(const std::string& what) { return Failure{"Failed to install update: " + what}; }

// Also runs after a successful install, when it clears the folders the renames left behind. An
// empty dir means nothing was created, so nothing is deleted.
struct Staging {
  fs::path dir;
  ~Staging() {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
};

Status write_entry(gzFile archive, const fs::path& target, unsigned long long size,
                   unsigned mode) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) return failure("cannot create " + target.parent_path().string());
  // O_EXCL makes a second entry with the same name fail instead of overwriting the first. Of the
  // archived mode only the execute bits count: 0700 becomes 0755 and 0600 becomes 0644, before the
  // umask.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  (mode & 0111) ? 0755 : 0644);
  if (fd < 0) return failure("cannot create " + target.string() + ": " + std::strerror(errno));
  std::vector<unsigned char> buffer(1 << 16);
  unsigned long long remaining = size;
  bool ok = true;
  while (remaining > 0 && ok) {
    size_t chunk = static_cast<size_t>(std::min<unsigned long long>(remaining, buffer.size()));
    ok = read_exact(archive, buffer.data(), chunk) &&
         ::write(fd, buffer.data(), chunk) == static_cast<ssize_t>(chunk);
    remaining -= chunk;
  }
  // The data is flushed to disk before the later rename can put this file in the program's place.
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) return failure("the package is truncated or could not be written");
  // Entries are padded to whole blocks.
  size_t padding = static_cast<size_t>((kBlock - size % kBlock) % kBlock);
  // For 1000 bytes the padding is 512 - 488 = 24; for 1024 the outer modulo turns 512 into 0.
  // Leaving it unread would shift every later header.
  std::array<unsigned char, kBlock> skip{};
  if (padding && !read_exact(archive, skip.data(), padding)) {
    return failure("the package is truncated");
  }
  return success();
}

}  // namespace

Result<fs::path> installed_program_dir() {
  const auto& exe = platform::installed_program_path();
  if (!exe) return Failure{"Cannot find the installed program"};
  return exe->parent_path();
}

Status install_package(const fs::path& package_file, const fs::path& install_dir) {
  struct stat info {};
  if (::stat(install_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return failure(install_dir.string() + " is not a folder");
  }
  if (::access(install_dir.c_str(), W_OK) != 0) {
    return failure(install_dir.string() +
                   " is not writable; reinstall the program in a folder you own");
  }

  GzipFile archive;
  int package_fd = ::open(package_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (package_fd < 0) return failure("cannot open the package");
  // On success the descriptor belongs to the gzip handle; only the failure branch still has to
  // close it.
  archive.handle = gzdopen(package_fd, "rb");
  if (!archive.handle) {
    ::close(package_fd);
    return failure("cannot open the package");
  }

  Staging staging;
  // Staging sits in the install folder because rename cannot cross file systems. mkdtemp replaces
  // the X characters in place, so pattern then holds the real name.
  std::string pattern = (install_dir / ".tessaloom-update-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return failure("cannot create a staging folder");
  staging.dir = pattern;

  std::vector<fs::path> files;
  unsigned long long unpacked = 0;
  std::array<unsigned char, kBlock> header{};
  while (true) {
    if (!read_exact(archive.handle, header.data(), kBlock)) {
      return failure("the package is truncated");
    }
    // A zero block ends the archive. This test must precede the checksum, which would reject such
    // a block: eight spaces sum to 256 against a stored 0.
    if (std::all_of(header.begin(), header.end(), [](unsigned char b) { return b == 0; })) break;
    if (!checksum_ok(header.data())) return failure("the package is not a valid archive");

    std::string name = field(header.data(), 0, 100);
    // Longer paths are split in ustar headers: prefix "share/app" and name "icon.png" join as
    // "share/app/icon.png". The joined name is what gets checked below.
    if (field(header.data(), 257, 5) == "ustar") {
      std::string prefix = field(header.data(), 345, 155);
      if (!prefix.empty()) name = prefix + "/" + name;
    }
    auto relative = safe_relative_path(name);
    if (!relative) return failure("the package holds a path outside the install folder: " + name);
    auto size = octal(header.data(), 124, 12);
    auto mode = octal(header.data(), 100, 8);
    if (!size || !mode) return failure("the package is not a valid archive");
    char type = static_cast<char>(header[156]);

    if (type == '5') {
      std::error_code error;
      fs::create_directories(staging.dir / *relative, error);
      if (error) return failure("cannot create " + relative->string());
      continue;
    }
    // Links and devices stop the whole install here. A NUL type is the older mark for a plain
    // file.
    if (type != '0' && type != '\0') {
      return failure("the package holds an entry that is not a plain file: " + name);
    }
    // Counted from the header before any data is written. Twelve octal digits stay below 2^36, so
    // the sum cannot wrap before the check.
    unpacked += *size;
    if (unpacked > kMaxUnpackedBytes) return failure("the package is too large");
    if (auto written = write_entry(archive.handle, staging.dir / *relative, *size,
                                   static_cast<unsigned>(*mode));
        !written) {
      return written;
    }
    files.push_back(*relative);
  }
  // Folders are not listed, so an archive of folders alone counts as empty, and an empty folder is
  // never installed.
  if (files.empty()) return failure("the package is empty");

  // Everything unpacked: now replace, one atomic rename per file.
  for (const auto& relative : files) {
    // Renames follow archive order, and a failure here leaves the files already renamed in place.
    auto target = install_dir / relative;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error || ::rename((staging.dir / relative).c_str(), target.c_str()) != 0) {
      return failure("cannot replace " + target.string() + ": " + std::strerror(errno));
    }
  }
  return success();
}

}  // namespace tessaloom::updater
