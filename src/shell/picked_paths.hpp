#pragma once
// The files the user chose in the dialog plug-in's file choosers during this launch. A command
// that reads a file the page names (copying it into Uploads) accepts these besides the files
// inside the file-system scope: the user's choice in the desktop's own dialog is the grant.

#include <filesystem>

namespace tessaloom::shell {

// Records a chosen path (with its links followed, when it exists). Safe from any thread.
void remember_picked_path(const std::filesystem::path& path);
// True when `canonical` (links followed) is a path the user chose in this launch.
bool was_picked(const std::filesystem::path& canonical);

}  // namespace tessaloom::shell
