#pragma once
// How the back end names what it writes, and the folders of the day. The app's own folders
// under Documents are common/app_folders.hpp.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/app_folders.hpp"
#include "common/result.hpp"

namespace tessaloom {

inline constexpr const char* kInvalidFileKey = "Invalid file key";

Result<std::filesystem::path> generation_day_dir(const std::tm& local_time);

// One reading of the local clock; a command derives all of its stamps from it.
std::tm local_time_now();
std::string file_stamp(const std::tm& local_time);        // %Y-%m-%d_%H-%M-%S
std::string day_stamp(const std::tm& local_time);         // %Y-%m-%d
std::string generation_stamp(const std::tm& local_time);  // %Y%m%d_%H%M%S

// Whole nanoseconds since the Unix epoch, in decimal; fails before the epoch.
Result<std::string> unix_nanos();

std::string upload_file_key(const std::tm& local_time, std::string_view node_id,
                            std::string_view nanos, std::string_view file_name);
std::string output_file_name(const std::tm& local_time, std::string_view node_id,
                             std::string_view extension);
std::string generation_file_name(const std::tm& local_time, std::string_view generation_id,
                                 std::string_view media_type, std::string_view output_url);
std::string extension_from_url(std::string_view url, std::string_view default_extension);

// An upload key back to its path in uploads_dir; "Invalid file key" for anything that is
// not one plain file-name component (separators, ":", NUL, "." or "..").
Result<std::filesystem::path> resolve_file_key(std::string_view key);

std::string expand_tilde(std::string_view folder);

}  // namespace tessaloom
