/*
 * Keeps one mutex-guarded set of paths for the whole process; choices are stored resolved so that
 * a later lookup with a resolved path compares equal.
 */
#include "shell/picked_paths.hpp"

#include <mutex>
#include <set>
#include <system_error>

namespace tessaloom::shell {
namespace {

struct PickedPaths {
  std::mutex mutex;
  std::set<std::filesystem::path> paths;
};

PickedPaths& picked() {
  static auto* paths = new PickedPaths();  // never destroyed: dialogs may answer during exit
  return *paths;
}

}  // namespace

void remember_picked_path(const std::filesystem::path& path) {
  std::error_code error;
  // Resolving touches the file system, so it happens before the lock is taken.
  auto canonical = std::filesystem::canonical(path, error);
  auto& state = picked();
  std::lock_guard lock(state.mutex);
  // A path that cannot be resolved is kept as given.
  state.paths.insert(error ? path : canonical);
}

bool was_picked(const std::filesystem::path& canonical) {
  auto& state = picked();
  std::lock_guard lock(state.mutex);
  return state.paths.contains(canonical);
}

}  // namespace tessaloom::shell
