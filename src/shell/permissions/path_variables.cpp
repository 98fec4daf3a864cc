/*
 * Maps variable names to folders taken from the environment or the platform helpers. A missing
 * base folder travels through the helpers as nullopt, which app_config_dir turns into a failure.
 * The code here does not test whether a folder exists.
 */
#include "shell/permissions/path_variables.hpp"

#include <cstdlib>
#include <string>

#include "common/platform/system.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;

// Unset, empty and relative values all count as absent, which lets callers fall back to their
// default.
std::optional<fs::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0' || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

// XDG rule: the variable when it holds an absolute path, else the default below the home.
std::optional<fs::path> xdg_base(const char* variable, const char* below_home) {
  if (auto value = absolute_env(variable)) return value;
  if (auto home = platform::home_dir()) return *home / below_home;
  return std::nullopt;
}

// Passes a missing base on, so calls can be nested: with XDG_DATA_HOME=/d, APPLOG gives
// /d/com.tessaloom.app/logs.
std::optional<fs::path> below(std::optional<fs::path> base, std::string_view name) {
  if (!base) return std::nullopt;
  return *base / name;
}

}  // namespace

std::optional<fs::path> config_home() { return xdg_base("XDG_CONFIG_HOME", ".config"); }
std::optional<fs::path> data_home() { return xdg_base("XDG_DATA_HOME", ".local/share"); }
std::optional<fs::path> cache_home() { return xdg_base("XDG_CACHE_HOME", ".cache"); }

Result<fs::path> app_config_dir() {
  auto base = config_home();
  if (!base) return Failure{kNoAppConfigPath};
  return *base / kAppIdentifier;
}

std::optional<fs::path> system_path_variable(std::string_view name) {
  if (name == "DOCUMENT") return platform::documents_dir();
  if (name == "HOME") return platform::home_dir();
  if (name == "CONFIG") return config_home();
  if (name == "DATA" || name == "LOCALDATA") return data_home();
  if (name == "CACHE") return cache_home();
  if (name == "APPCONFIG") return below(config_home(), kAppIdentifier);
  if (name == "APPDATA" || name == "APPLOCALDATA") return below(data_home(), kAppIdentifier);
  if (name == "APPCACHE") return below(cache_home(), kAppIdentifier);
  if (name == "APPLOG") return below(below(data_home(), kAppIdentifier), "logs");
  if (name == "FONT") return below(data_home(), "fonts");
  // Has no default below the home, so it stays unresolved without an absolute value.
  if (name == "RUNTIME") return absolute_env("XDG_RUNTIME_DIR");
  if (name == "TEMP") {
    // A relative TMPDIR is ignored too, so TEMP always resolves.
    if (auto tmp = absolute_env("TMPDIR")) return tmp;
    return fs::path("/tmp");
  }
  return std::nullopt;
}

}  // namespace tessaloom
