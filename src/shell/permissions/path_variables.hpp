#pragma once
// What the shell's path variables name on this system (XDG base folders, the folders named
// after the application's identifier, the Documents folder). The desktop's other user folders
// (Desktop, Music, Pictures ...) are not resolved: nothing here grants them, and a variable
// that resolves to nothing matches nothing.

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.hpp"

namespace tessaloom {

inline constexpr std::string_view kAppIdentifier = "com.tessaloom.app";
inline constexpr const char* kNoAppConfigPath = "No App config path was found!";

// $XDG_CONFIG_HOME (absolute) or $HOME/.config, and the same for data and cache.
std::optional<std::filesystem::path> config_home();
std::optional<std::filesystem::path> data_home();
std::optional<std::filesystem::path> cache_home();

// The per-user configuration folder of the application: <config home>/com.tessaloom.app.
Result<std::filesystem::path> app_config_dir();

// Name without "$": "DOCUMENT", "APPCONFIG", "HOME" ...
std::optional<std::filesystem::path> system_path_variable(std::string_view name);

}  // namespace tessaloom
