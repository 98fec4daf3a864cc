#pragma once
// Reading a file whose canonical path passed a scope check: opened refusing every symbolic
// link on the way, so a folder swapped for a link after the check cannot redirect the read.
// Opening never blocks (a FIFO opens at once); callers check is_regular() before reading.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace tessaloom {

class CheckedFile {
 public:
  static Result<CheckedFile> open(const std::filesystem::path& canonical);
  ~CheckedFile();
  CheckedFile(CheckedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  CheckedFile& operator=(CheckedFile&&) = delete;
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  bool is_regular() const;
  std::uint64_t size() const;
  // `length` bytes from `offset`; fails when the file is shorter.
  Result<std::string> read(std::uint64_t offset, std::uint64_t length) const;
  // The rest of the file; fails without reading when it holds more than `max_bytes`.
  Result<std::string> read_all(std::uint64_t max_bytes) const;

 private:
  explicit CheckedFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tessaloom
