#pragma once
// The app's folders under the user's Documents folder: Documents/Tessaloom and the two folders
// in it. Every call asks the system again; nothing is cached.

#include <filesystem>
#include <optional>

#include "common/result.hpp"

namespace tessaloom {

inline constexpr const char* kNoDocumentsDir = "Could not find documents directory";

std::optional<std::filesystem::path> user_documents_dir();
Result<std::filesystem::path> app_documents_dir();  // Documents/Tessaloom
Result<std::filesystem::path> uploads_dir();        // Documents/Tessaloom/Uploads
Result<std::filesystem::path> outputs_dir();        // Documents/Tessaloom/Outputs

}  // namespace tessaloom
