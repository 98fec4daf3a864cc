#pragma once
// The folders outside Documents/Tessaloom that hold saved results: the day folders of an output
// folder the user chose. Each is remembered when the first result is written into it, in a small
// list in the app's config folder, so that the media server and the window's file protocols keep
// showing what was saved there, across restarts and after the user switches back to the default.

#include <filesystem>
#include <optional>
#include <vector>

#include "common/result.hpp"

namespace tessaloom {

// $XDG_CONFIG_HOME/com.tessaloom.app/output-folders.json; nullopt without a home folder.
std::optional<std::filesystem::path> output_folders_file();

// The remembered folders, canonical and absolute. Unreadable entries (or an unreadable list)
// are skipped, never rewritten away.
std::vector<std::filesystem::path> remembered_output_folders();

// Adds the folder (made canonical: it must exist) to the list unless it is there already.
Status remember_output_folder(const std::filesystem::path& folder);

// Whether a canonical path is one of the remembered folders or lies below one, compared
// component by component.
bool in_remembered_output_folder(const std::filesystem::path& canonical);

}  // namespace tessaloom
