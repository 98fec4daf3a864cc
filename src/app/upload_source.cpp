#include "app/upload_source.hpp"

#include <system_error>

#include "common/app_folders.hpp"
#include "shell/picked_paths.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotFound = "Source file not found";

// Component by component, so "Documents-x" is not inside "Documents".
bool inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

Result<fs::path> allowed_upload_source(std::string_view source_path) {
  if (source_path.find('\0') != std::string_view::npos || source_path.empty()) return Failure{kNotFound};
  const fs::path given{std::string(source_path)};
  std::error_code error;
  // Where the path really leads; judged before asking whether it exists, so nothing outside is
  // probed.
  const fs::path real = fs::weakly_canonical(given, error);
  if (error || !given.is_absolute()) return Failure{kUploadSourceRefused};
  bool allowed = shell::was_picked(real);
  if (!allowed) {
    if (auto documents = user_documents_dir()) {
      const fs::path folder = fs::canonical(*documents, error);
      allowed = !error && inside(real, folder);
    }
  }
  if (!allowed) return Failure{kUploadSourceRefused};
  if (!fs::exists(real, error)) return Failure{kNotFound};
  return real;
}

}  // namespace tessaloom
