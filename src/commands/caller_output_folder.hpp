#pragma once
// What a caller may name for save_output_to_disk and download_and_save_output: the folder and
// the extension come from the page, so they are checked before anything is written.

#include <filesystem>
#include <string_view>

#include "commands/request_records.hpp"
#include "common/result.hpp"

namespace tessaloom {

// `output_dir` with a leading "~" expanded, when it is an absolute path inside the home or the
// Documents folder (after following links) with no hidden, "." or ".." component below that
// folder. The failure says why, without the "Failed to create output directory: " prefix.
Result<std::filesystem::path> caller_output_folder(std::string_view output_dir);

// The same check for the settings page, before it keeps a folder the user picked: null, or the
// reason the folder cannot hold results.
Status check_output_folder(const OutputFolderRequest& req);

// The media and text extensions the app itself saves, in any letter case.
bool is_saved_output_extension(std::string_view extension);

}  // namespace tessaloom
