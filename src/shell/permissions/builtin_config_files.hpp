#pragma once
// The files of config/permissions and config/capabilities, compiled in by the build
// (cmake/parts/builtin_config.cmake). Names are relative to config/, e.g. "permissions/fs.json".

#include <span>
#include <string_view>

namespace tessaloom {

struct BuiltinConfigFile {
  std::string_view name;
  std::string_view text;
};

std::span<const BuiltinConfigFile> builtin_config_files();

}  // namespace tessaloom
