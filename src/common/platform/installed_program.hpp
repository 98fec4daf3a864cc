#pragma once
// Where the running program's executable is installed. An update renames a new file over it,
// after which /proc/self/exe names the replaced (deleted) file; the path taken at start still
// names the installed program, so a restart starts the new version.

#include <filesystem>
#include <optional>

namespace tessaloom::platform {

// The executable's absolute path as it was when the process started; nullopt when the system
// could not tell.
const std::optional<std::filesystem::path>& installed_program_path();

}  // namespace tessaloom::platform
