/*
 * Answers queries for folders, time and random bytes from the environment, one configuration file
 * and the kernel. The Documents lookup starts at the home folder, reads the assignments in
 * user-dirs.dirs and falls back to $HOME/Documents when they give no usable folder. The clock and
 * random queries first look for an installed replacement function. One mutex guards both
 * replacement slots, for the queries as well as for the guards that fill and clear them.
 */
#include "common/platform/system.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace tessaloom::platform {
namespace {

std::mutex& override_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<std::chrono::system_clock::time_point()>& clock_override() {
  static std::function<std::chrono::system_clock::time_point()> clock;
  return clock;
}
std::function<void(void*, std::size_t)>& random_override() {
  static std::function<void(void*, std::size_t)> source;
  return source;
}

// An empty variable counts as unset, so callers may use front() on a returned value without a
// further test.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// One value of user-dirs.dirs: a double-quoted text in which a backslash escapes the next
// character, optionally starting with $HOME (or ${HOME}). The file is shell syntax, but it is
// only ever read as data here.
struct DirsValue {
  bool relative_to_home = false;
  std::string path;
};

std::optional<DirsValue> parse_dirs_value(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  text.remove_prefix(1);
  DirsValue value;
  for (std::string_view prefix : {std::string_view("$HOME"), std::string_view("${HOME}")}) {
    if (text.starts_with(prefix)) {
      std::string_view rest = text.substr(prefix.size());
      // The variable's name must end here: in "$HOMEWORK/x" it does not, so the text stays literal
      // and documents_dir later drops it as not absolute.
      if (rest.empty() || rest.front() == '/' || rest.front() == '"') {
        value.relative_to_home = true;
        text = rest;
        break;
      }
    }
  }
  bool closed = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The escaped character is taken as it is, so \" does not close the value. A backslash at the
    // very end has nothing to escape and is kept.
    if (c == '\\' && i + 1 < text.size()) {
      value.path.push_back(text[++i]);
    } else if (c == '"') {
      closed = true;
      break;
    } else {
      value.path.push_back(c);
    }
  }
  if (!closed) return std::nullopt;
  return value;
}

// XDG_DOCUMENTS_DIR as the file gives it (the last assignment wins, as in the shell).
std::optional<DirsValue> read_documents_entry(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::optional<DirsValue> found;
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
  while (std::getline(in, line)) {
    std::string_view rest(line);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (!rest.starts_with(kKey)) continue;
    rest.remove_prefix(kKey.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // Skips longer names that begin with the key, such as XDG_DOCUMENTS_DIRS, where an "S" stands
    // in place of the "=".
    if (rest.empty() || rest.front() != '=') continue;
    rest.remove_prefix(1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // A later line that does not parse leaves the earlier value in force.
    if (auto value = parse_dirs_value(rest)) found = std::move(value);
  }
  return found;
}

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto plain = [](const std::filesystem::path& p) {
    // Normalising keeps a trailing slash, so "/home/u/" and "/home/u" would still differ without
    // the trimming below. The comparison works on text and does not resolve links.
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
  };
  return plain(a) == plain(b);
}

}  // namespace

std::optional<std::filesystem::path> home_dir() {
  auto home = env("HOME");
  if (!home || home->front() != '/') return std::nullopt;
  return std::filesystem::path(*home);
}

std::optional<std::filesystem::path> documents_dir() {
  auto home = home_dir();
  if (!home) return std::nullopt;
  const std::filesystem::path fallback = *home / "Documents";

  std::filesystem::path config_home;
  if (auto xdg = env("XDG_CONFIG_HOME"); xdg && xdg->front() == '/') {
    config_home = *xdg;
  } else {
    config_home = *home / ".config";
  }
  auto entry = read_documents_entry(config_home / "user-dirs.dirs");
  if (!entry) return fallback;

  std::filesystem::path documents;
  if (entry->relative_to_home) {
    // "$HOME/Docs" leaves "/Docs" here. The leading slashes must go, because joining a path with
    // an absolute one discards the left side and would give "/Docs" itself.
    std::string rest = entry->path;
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    documents = rest.empty() ? *home : *home / rest;
  } else {
    documents = entry->path;
    if (!documents.is_absolute()) return fallback;  // not a valid entry: treat as unset
  }
  // An entry of "$HOME/" names the home folder itself and counts as no Documents folder.
  if (same_folder(documents, *home)) return fallback;
  return documents;
}

std::chrono::system_clock::time_point now() {
  {
    std::lock_guard lock(override_mutex());
    // The replacement runs while the mutex is held, and the mutex is not recursive: the function
    // must not call now() or random_bytes(), nor create or destroy a guard.
    if (clock_override()) return clock_override()();
  }
  return std::chrono::system_clock::now();
}

void random_bytes(void* out, std::size_t size) {
  {
    std::lock_guard lock(override_mutex());
    if (random_override()) {
      random_override()(out, size);
      return;
    }
  }
  auto* bytes = static_cast<unsigned char*>(out);
  while (size > 0) {
    // The kernel may deliver fewer bytes than asked for, so the loop moves on by what it got until
    // nothing is left.
    ssize_t got = getrandom(bytes, size, 0);
    if (got < 0) {
      // A signal arrived before a byte was delivered; the same request is made again.
      if (errno == EINTR) continue;
      // The kernel's source never fails once initialised; nothing sane can continue without it.
      std::abort();
    }
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
}

ClockOverride::ClockOverride(std::function<std::chrono::system_clock::time_point()> clock) {
  std::lock_guard lock(override_mutex());
  clock_override() = std::move(clock);
}
ClockOverride::~ClockOverride() {
  std::lock_guard lock(override_mutex());
  // Guards do not nest: this empties the slot and does not bring back a clock that an outer guard
  // had installed.
  clock_override() = nullptr;
}

RandomOverride::RandomOverride(std::function<void(void*, std::size_t)> source) {
  std::lock_guard lock(override_mutex());
  random_override() = std::move(source);
}
RandomOverride::~RandomOverride() {
  std::lock_guard lock(override_mutex());
  random_override() = nullptr;
}

}  // namespace tessaloom::platform
