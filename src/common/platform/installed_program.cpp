#include "common/platform/installed_program.hpp"

#include <system_error>

namespace tessaloom::platform {
namespace {

std::optional<std::filesystem::path> resolve() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

// Taken while the program loads, before an update could have replaced the file.
[[maybe_unused]] const auto& taken_at_load = installed_program_path();

}  // namespace

const std::optional<std::filesystem::path>& installed_program_path() {
  static const std::optional<std::filesystem::path> path = resolve();
  return path;
}

}  // namespace tessaloom::platform
