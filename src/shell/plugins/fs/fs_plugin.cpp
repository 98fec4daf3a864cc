// The file-system plug-in, reading side: read_file (the page's uploads of wired files),
// read_text_file, exists, stat, lstat and read_dir. Every path must be absolute and, made
// canonical, lie inside the plug-in's scope; reads run on the blocking pool.
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "common/output_folders.hpp"
#include "common/task_runtime.hpp"
#include "common/utf8.hpp"
#include "shell/core_plugins.hpp"
#include "shell/plugin_args.hpp"
#include "shell/permissions/checked_file.hpp"
#include "shell/permissions/path_scope.hpp"
#include "shell/permissions/path_variables.hpp"

namespace tessaloom::shell {
namespace {

namespace fs = std::filesystem;

// The page receives a read file whole, in one reply: beyond this it would take the window's
// memory with it.
constexpr std::uint64_t kMaxReadFileBytes = std::uint64_t{512} << 20;

struct FsSettings {
  std::atomic<bool> require_literal_leading_dot{false};
};

Result<fs::path> path_arg(const PluginCall& call) {
  auto read = PluginArgs(call).text("path");
  if (!read) return read.failure();
  const std::string& text = *read;
  // The system would read the path only up to the NUL: a different file than the one named.
  if (text.find('\0') != std::string::npos) return Failure{"path must not hold a NUL character"};
  fs::path path(text);
  if (!path.is_absolute()) return Failure{"path must be absolute: " + path.string()};
  return path;
}

// Results saved in a folder the user chose are read like those under Documents, so that one
// wired into another node can be sent to the model service.
bool in_scope(const PluginCall& call, const FsSettings& settings, const fs::path& canonical) {
  return path_scope_allows(Scope{call.scopes.allow, call.scopes.deny}, canonical, system_path_variable,
                           {.require_literal_leading_dot = settings.require_literal_leading_dot}) ||
         in_remembered_output_folder(canonical);
}

Failure forbidden(const fs::path& path) { return Failure{"forbidden path: " + path.string()}; }

// The path with its links followed, when it lies inside the scope.
Result<fs::path> scoped_existing(const PluginCall& call, const FsSettings& settings, const fs::path& path) {
  auto canonical = canonical_existing_path(path);
  if (!canonical) {
    // Do not tell a missing file from a forbidden one outside the scope.
    std::error_code error;
    const fs::path weak = fs::weakly_canonical(path, error);
    if (error || !in_scope(call, settings, weak)) return forbidden(path);
    return canonical.failure();
  }
  if (!in_scope(call, settings, *canonical)) return forbidden(path);
  return canonical;
}

// For lstat: the folder's links are followed, the last component is taken as it is.
Result<fs::path> scoped_entry(const PluginCall& call, const FsSettings& settings, const fs::path& path) {
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return scoped_existing(call, settings, path);
  auto folder = canonical_existing_path(path.parent_path());
  if (!folder) return forbidden(path);
  const fs::path entry = *folder / name;
  if (!in_scope(call, settings, entry)) return forbidden(path);
  return entry;
}

Json file_info(const struct stat& info) {
  auto millis = [](const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
  };
  return Json{{"isFile", S_ISREG(info.st_mode)},
              {"isDirectory", S_ISDIR(info.st_mode)},
              {"isSymlink", S_ISLNK(info.st_mode)},
              {"size", static_cast<std::uint64_t>(info.st_size)},
              {"mtime", millis(info.st_mtim)},
              {"atime", millis(info.st_atim)},
              {"birthtime", nullptr},
              {"readonly", (info.st_mode & S_IWUSR) == 0},
              {"fileAttributes", nullptr},
              {"dev", static_cast<std::uint64_t>(info.st_dev)},
              {"ino", static_cast<std::uint64_t>(info.st_ino)},
              {"mode", static_cast<std::uint64_t>(info.st_mode)},
              {"nlink", static_cast<std::uint64_t>(info.st_nlink)},
              {"uid", static_cast<std::uint64_t>(info.st_uid)},
              {"gid", static_cast<std::uint64_t>(info.st_gid)},
              {"rdev", static_cast<std::uint64_t>(info.st_rdev)},
              {"blksize", static_cast<std::uint64_t>(info.st_blksize)},
              {"blocks", static_cast<std::uint64_t>(info.st_blocks)}};
}

using Body = std::function<void(PluginCall&, const FsSettings&)>;

// Runs the command's work on the blocking pool: reading a large file must not hold up the window.
PluginCommand blocking(std::shared_ptr<FsSettings> settings, Body body) {
  return [settings, body](PluginCall call) {
    spawn_blocking([settings, body, call = std::move(call)]() mutable { body(call, *settings); });
  };
}

void read_file(PluginCall& call, const FsSettings& settings, bool as_text) {
  auto path = path_arg(call);
  if (!path) return call.respond.reject(path.error());
  auto canonical = scoped_existing(call, settings, *path);
  if (!canonical) return call.respond.reject(canonical.error());
  auto file = CheckedFile::open(*canonical);
  if (!file) return call.respond.reject(file.error());
  if (!file->is_regular()) return call.respond.reject("not a regular file: " + path->string());
  auto bytes = file->read_all(kMaxReadFileBytes);
  if (!bytes) return call.respond.reject(bytes.error());
  if (as_text) return call.respond.resolve(utf8_lossy(*bytes));
  call.respond.resolve_bytes(std::move(*bytes));
}

void stat_path(PluginCall& call, const FsSettings& settings, bool follow_last_link) {
  auto path = path_arg(call);
  if (!path) return call.respond.reject(path.error());
  auto target = follow_last_link ? scoped_existing(call, settings, *path) : scoped_entry(call, settings, *path);
  if (!target) return call.respond.reject(target.error());
  struct stat info {};
  if (::lstat(target->c_str(), &info) != 0)
    return call.respond.reject("failed to get metadata of " + path->string() + ": " + std::strerror(errno));
  call.respond.resolve(file_info(info));
}

void exists(PluginCall& call, const FsSettings& settings) {
  auto path = path_arg(call);
  if (!path) return call.respond.reject(path.error());
  auto entry = scoped_entry(call, settings, *path);
  if (!entry) {
    // A missing folder inside the scope: the path does not exist.
    std::error_code error;
    const fs::path weak = fs::weakly_canonical(*path, error);
    if (!error && in_scope(call, settings, weak)) return call.respond.resolve(false);
    return call.respond.reject(entry.error());
  }
  std::error_code error;
  call.respond.resolve(fs::exists(fs::symlink_status(*entry, error)));
}

void read_dir(PluginCall& call, const FsSettings& settings) {
  auto path = path_arg(call);
  if (!path) return call.respond.reject(path.error());
  auto folder = scoped_existing(call, settings, *path);
  if (!folder) return call.respond.reject(folder.error());
  std::error_code error;
  Json entries = Json::array();
  for (const auto& entry : fs::directory_iterator(*folder, error)) {
    std::error_code kind_error;
    const auto status = entry.symlink_status(kind_error);
    entries.push_back(Json{{"name", utf8_lossy(entry.path().filename().native())},
                           {"isDirectory", fs::is_directory(status)},
                           {"isFile", fs::is_regular_file(status)},
                           {"isSymlink", fs::is_symlink(status)}});
  }
  if (error) return call.respond.reject("failed to read directory " + path->string() + ": " + error.message());
  call.respond.resolve(entries);
}

}  // namespace

Plugin make_fs_plugin() {
  auto settings = std::make_shared<FsSettings>();
  Plugin plugin{"fs", {}, {}};
  plugin.commands["read_file"] = blocking(settings, [](PluginCall& call, const FsSettings& s) { read_file(call, s, false); });
  plugin.commands["read_text_file"] = blocking(settings, [](PluginCall& call, const FsSettings& s) { read_file(call, s, true); });
  plugin.commands["stat"] = blocking(settings, [](PluginCall& call, const FsSettings& s) { stat_path(call, s, true); });
  plugin.commands["lstat"] = blocking(settings, [](PluginCall& call, const FsSettings& s) { stat_path(call, s, false); });
  plugin.commands["exists"] = blocking(settings, exists);
  plugin.commands["read_dir"] = blocking(settings, read_dir);
  plugin.initialise = [settings](PluginHost&, const Json& values) -> Status {
    if (const auto it = values.is_object() ? values.find("requireLiteralLeadingDot") : values.end();
        values.is_object() && it != values.end()) {
      if (!it->is_boolean()) return Failure{"requireLiteralLeadingDot must be true or false"};
      settings->require_literal_leading_dot = it->get<bool>();
    }
    return success();
  };
  return plugin;
}

}  // namespace tessaloom::shell
