#pragma once
// The SQL plug-in: load, execute, select and close on SQLite databases named
// "sqlite:<file name>", kept in the application's configuration folder. Every connection
// runs its statements on a thread of its own, in the order the page sent them.

#include <filesystem>
#include <functional>

#include "common/result.hpp"
#include "shell/plugin.hpp"

namespace tessaloom::shell {

inline constexpr const char* kCouldNotCreateConfigDir = "Couldn't create app config dir";

// The folder the databases live in; the system's by default (tests pass their own).
using ConfigFolderFn = std::function<Result<std::filesystem::path>()>;

Plugin make_sql_plugin(ConfigFolderFn config_folder);

}  // namespace tessaloom::shell
