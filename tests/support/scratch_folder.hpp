#pragma once
// A fresh folder for one test, removed afterwards, with the few helpers the signing and
// packaging tests share.

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaloom::testing {

class ScratchFolder {
 public:
  // Unique per process and test: "<tmp>/<prefix>-<pid>-<test name>".
  explicit ScratchFolder(std::string_view prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Runs a shell command inside the folder with its output discarded; its exit status.
  int sh(const std::string& command) const;

 private:
  std::filesystem::path path_;
};

// The whole file, or "" when it cannot be read.
std::string file_bytes(const std::filesystem::path& path);

}  // namespace tessaloom::testing
