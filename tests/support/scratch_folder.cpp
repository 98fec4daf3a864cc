/*
 * Gives each test an empty folder named after the running GoogleTest test, and helps it run shell
 * commands there and read files back as raw bytes.
 */
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessaloom::testing {
namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  path_ = fs::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(::getpid()) +
                                       "-" + (test ? test->name() : "none"));
  // Clears what an earlier folder of the same name may have left.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

int ScratchFolder::sh(const std::string& command) const {
  return std::system(("cd '" + path_.string() + "' && " + command + " >/dev/null 2>&1").c_str());
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace tessaloom::testing
