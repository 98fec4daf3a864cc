/*
 * Builds the app's folder paths by joining names onto the system's Documents folder. When that
 * folder is unknown, the same failure passes up through every function here, and no folder is
 * created by these joins.
 */
#include "common/app_folders.hpp"

#include "common/platform/system.hpp"

namespace tessaloom {

std::optional<std::filesystem::path> user_documents_dir() { return platform::documents_dir(); }

Result<std::filesystem::path> app_documents_dir() {
  auto documents = user_documents_dir();
  if (!documents) return Failure{kNoDocumentsDir};
  return *documents / "Tessaloom";
}

Result<std::filesystem::path> uploads_dir() {
  auto app = app_documents_dir();
  if (!app) return app.failure();
  return *app / "Uploads";
}

Result<std::filesystem::path> outputs_dir() {
  auto app = app_documents_dir();
  if (!app) return app.failure();
  return *app / "Outputs";
}

}  // namespace tessaloom
