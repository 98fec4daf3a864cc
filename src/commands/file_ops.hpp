#pragma once
// File work shared by the commands that write below Documents/Tessaloom or into a folder the
// caller names. Failure messages are the system's text, "... (os error N)"; callers add their
// command's prefix.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/result.hpp"

namespace tessaloom {

std::string os_error_text(int error);
std::string os_error_text(const std::error_code& error);

// Creates the folder with all missing parents; an existing folder is fine, and the empty path
// (the current folder) creates nothing.
Status create_folder_chain(const std::filesystem::path& folder);

// Writes all of bytes to fd, continuing partial writes.
Status write_all(int fd, std::string_view bytes);

// Copies from's remaining bytes to to, in the kernel where it can.
Status copy_contents(int from, int to);

// Opens a file for reading, following links, and refuses at once anything but a regular file
// (a folder, a FIFO, a device), so a read never blocks on or drains a non-file.
Result<int> open_regular_for_reading(const std::filesystem::path& path);

// Paths travel as C strings: one with a NUL byte would silently name a different file.
bool has_nul(std::string_view text);
inline constexpr const char* kNotRegularFile = "Not a regular file";

// A file written under a hidden temporary name in its target folder and given its real name
// only when complete, so no half-written file ever appears under that name. Dropped without
// being placed, the temporary file is removed.
class PendingFile {
 public:
  static Result<PendingFile> create(const std::filesystem::path& folder);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  int fd() const { return fd_; }
  Status write(std::string_view bytes) { return write_all(fd_, bytes); }

  // Gives the file its name without ever replacing an existing entry: when the name is
  // taken, "<name>-2.<ext>", "-3" ... are tried. Returns the name used.
  Result<std::string> place_without_replacing(const std::string& name);
  // Gives the file its name, replacing whatever entry was there (a link is replaced, never
  // followed).
  Status place_replacing(const std::string& name);

 private:
  PendingFile(std::filesystem::path folder, std::filesystem::path temp_path, int fd)
      : folder_(std::move(folder)), temp_path_(std::move(temp_path)), fd_(fd) {}
  Status close_file();
  void discard();

  std::filesystem::path folder_;
  std::filesystem::path temp_path_;
  int fd_ = -1;
};

// "<name>-<n>.<ext>": the n-th choice for a name that is taken.
std::string alternative_name(std::string_view name, unsigned n);

}  // namespace tessaloom
