#pragma once
// Puts a verified update package in place of the installed program. A package is a gzip'd
// ustar archive whose paths are relative to the install folder (normally just the
// executable). Nothing in it is run; only regular files and folders are accepted.

#include <filesystem>

#include "common/result.hpp"

namespace tessaloom::updater {

// The folder holding the running executable.
Result<std::filesystem::path> installed_program_dir();

// Unpacks into a staging folder inside install_dir, then renames each file over its
// installed counterpart, so every file is replaced atomically and a failed unpack changes
// nothing. Call only after the package's signature has been verified.
Status install_package(const std::filesystem::path& package_file,
                       const std::filesystem::path& install_dir);

}  // namespace tessaloom::updater
