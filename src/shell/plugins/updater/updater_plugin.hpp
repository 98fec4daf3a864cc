#pragma once
// The updater plug-in: check the feed, download and verify a package, put it in place.
// `cancel` {rid} stops a running download of that update; its call then fails.
// On Linux the install replaces the installed program and answers; the page then asks the
// process plug-in to restart into the new version.

#include <chrono>
#include <cstdint>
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
  // A download ends by a deadline: this grace plus its announced size at the slowest rate
  // allowed, so a body that trickles in cannot hold the updater for ever. Without an announced
  // size, the largest package accepted stands in for it.
  std::chrono::seconds download_grace{120};
  std::uint64_t slowest_bytes_per_second = 32 * 1024;
  std::uint64_t max_package_bytes = std::uint64_t{512} << 20;
};

shell::Plugin make_updater_plugin(std::function<UpdaterEnvironment()> environment);

}  // namespace tessaloom::updater
