/*
 * Keeps a JSON array of absolute folder paths in a file and tells whether a path lies under one of
 * them. Adding a folder reads the list, appends to it and writes it back whole, under a mutex.
 * Queries take no lock: they read the file again and rely on the rename to find a complete list,
 * old or new.
 */
#include "common/output_folders.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

#include "common/json.hpp"
#include "common/platform/system.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;

// Commands run side by side: one writer at a time in this process.
std::mutex& list_mutex() {
  static std::mutex mutex;
  return mutex;
}

bool within(const fs::path& path, const fs::path& root) {
  // For root "/a/b" and path "/a/bc" the components "b" and "bc" differ, so the answer is false,
  // where a comparison of text prefixes would say true.
  auto [root_end, path_end] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end();
}

struct StoredList {
  std::vector<fs::path> folders;
  bool readable = true;  // false: the file exists but is no list of this form
};

StoredList read_list(const fs::path& file) {
  StoredList list;
  std::ifstream in(file, std::ios::binary);
  // A missing file is an empty, readable list, so the first folder can be added with nothing set
  // aside.
  if (!in) return list;
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = parse_json_strict(text.str(), 4);
  if (!parsed || !parsed->is_array()) {
    list.readable = false;
    return list;
  }
  auto& folders = list.folders;
  for (const auto& entry : *parsed) {
    if (!entry.is_string()) continue;
    const auto& path = entry.get_ref<const std::string&>();
    // The empty test must come before front(). A NUL byte would end the path early in a system
    // call.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) continue;
    folders.emplace_back(path);
  }
  return list;
}

// The whole list into a temporary file beside it, renamed into place once complete.
Status write_list(const fs::path& file, const std::vector<fs::path>& folders) {
  Json list = Json::array();
  for (const auto& folder : folders) list.push_back(folder.string());
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) return Failure{error.message()};
  // The process id keeps two processes from sharing one temporary file.
  const fs::path temporary = file.string() + "." + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << write_json(list);
    // Flushed before the check, so that an error held back by buffering shows in the stream's
    // state.
    out.flush();
    if (!out) {
      fs::remove(temporary, error);
      return Failure{"could not write " + temporary.string()};
    }
  }
  fs::rename(temporary, file, error);
  if (error) {
    // A second error code, so that the removal does not overwrite the rename's error, which is
    // reported below.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return Failure{error.message()};
  }
  return success();
}

}  // namespace

std::optional<fs::path> output_folders_file() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (auto home = platform::home_dir()) {
    base = *home / ".config";
  } else {
    return std::nullopt;
  }
  return base / "com.tessaloom.app" / "output-folders.json";
}

std::vector<fs::path> remembered_output_folders() {
  auto file = output_folders_file();
  if (!file) return {};
  return read_list(*file).folders;
}

Status remember_output_folder(const fs::path& folder) {
  std::error_code error;
  // Links are resolved first, so two spellings of one folder give one entry.
  const fs::path canonical = fs::canonical(folder, error);
  if (error) return Failure{error.message()};
  auto file = output_folders_file();
  if (!file) return Failure{"no home folder"};
  std::lock_guard lock(list_mutex());
  // Read inside the lock: two threads starting from the same old list would lose one of the two
  // additions.
  auto list = read_list(*file);
  if (std::find(list.folders.begin(), list.folders.end(), canonical) != list.folders.end()) return success();
  if (!list.readable) {
    // Set aside, never overwritten: it may be a newer version's form.
    fs::rename(*file, file->string() + ".unreadable", error);
    if (error) return Failure{error.message()};
  }
  list.folders.push_back(canonical);
  return write_list(*file, list.folders);
}

bool in_remembered_output_folder(const fs::path& canonical) {
  if (!canonical.is_absolute()) return false;
  for (const auto& folder : remembered_output_folders()) {
    if (within(canonical, folder)) return true;
  }
  return false;
}

}  // namespace tessaloom
