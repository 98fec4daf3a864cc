/*
 * Redirects HOME and XDG_CONFIG_HOME to a new temporary folder for the lifetime of a
 * TempDocuments, and offers small file helpers. The environment belongs to the whole process, so
 * overlapping objects must be destroyed in reverse order for the first values to come back.
 */
#include "support/temp_documents.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tessaloom::test {
namespace {

std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  // Unset stays distinct from empty, so restore_env can unset the variable again.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void restore_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

TempDocuments::TempDocuments()
    : saved_home_(get_env("HOME")), saved_config_(get_env("XDG_CONFIG_HOME")) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaloom-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  home_ = root_ / "home";
  std::filesystem::create_directories(home_);
  setenv("HOME", home_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config_home().c_str(), 1);
}

TempDocuments::~TempDocuments() {
  restore_env("HOME", saved_home_);
  restore_env("XDG_CONFIG_HOME", saved_config_);
  std::error_code ignored;
  // A test may have removed the owner's rights on the root, without which its entries could not be
  // deleted.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(root_, ignored);
}

void TempDocuments::remove_home() {
  // The saved values stay untouched, so the destructor still restores both variables.
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::vector<std::string> list_folder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order; sorting makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tessaloom::test
