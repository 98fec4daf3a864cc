#pragma once
// The updater plug-in: check the feed, download and verify a package, put it in place.
// On Linux the install replaces the installed program and answers; the page then asks the
// process plug-in to restart into the new version.

#include <filesystem>
#include <functional>
#include <string>

#include "common/result.hpp"
#include "shell/plugin.hpp"

namespace tessaloom::updater {

struct UpdaterEnvironment {
  std::string endpoint;                // the feed
  std::string public_key;              // base64 of the signing tool's public-key file
  std::string current_version;         // the running program's version
  std::function<Result<std::filesystem::path>()> install_dir;  // where the program lives
  std::filesystem::path download_dir = std::filesystem::temp_directory_path();
};

shell::Plugin make_updater_plugin(std::function<UpdaterEnvironment()> environment);

}  // namespace tessaloom::updater
