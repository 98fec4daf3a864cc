#pragma once
// A throw-away home folder for one test: HOME and XDG_CONFIG_HOME point into a fresh temporary
// folder (so Documents is <tmp>/home/Documents) and are restored afterwards.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaloom::test {

class TempDocuments {
 public:
  TempDocuments();
  ~TempDocuments();
  TempDocuments(const TempDocuments&) = delete;
  TempDocuments& operator=(const TempDocuments&) = delete;

  const std::filesystem::path& root() const { return root_; }  // the temporary folder
  const std::filesystem::path& home() const { return home_; }
  std::filesystem::path config_home() const { return home_ / ".config"; }
  std::filesystem::path documents() const { return home_ / "Documents"; }
  std::filesystem::path uploads() const { return documents() / "Tessaloom" / "Uploads"; }
  std::filesystem::path outputs() const { return documents() / "Tessaloom" / "Outputs"; }

  // Unsets HOME for the rest of the test: the Documents folder becomes unavailable.
  void remove_home();

 private:
  std::filesystem::path root_;
  std::filesystem::path home_;
  std::optional<std::string> saved_home_;
  std::optional<std::string> saved_config_;
};

// The whole content of a file, or nullopt when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

// The names in a folder, sorted; empty when it does not exist.
std::vector<std::string> list_folder(const std::filesystem::path& folder);

}  // namespace tessaloom::test
