#pragma once
// What the page asks of the dialog plug-in, read from the call's arguments, apart from the
// GTK code that shows it.

#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "shell/plugin_args.hpp"

namespace tessaloom {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for any
};

// plugin:dialog|open and plugin:dialog|save: {options: {...}}.
struct FileDialogOptions {
  std::string title;
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
};
Result<FileDialogOptions> read_file_dialog_options(const shell::PluginArgs& args);

enum class MessageKind { info, warning, error };
enum class MessageButtons { ok, ok_cancel, yes_no };

// plugin:dialog|message, confirm and ask: {message, title, kind, okLabel, cancelLabel}.
struct MessageDialogOptions {
  std::string message;
  std::optional<std::string> title;
  MessageKind kind = MessageKind::info;
  std::optional<std::string> ok_label;
  std::optional<std::string> cancel_label;
};
Result<MessageDialogOptions> read_message_dialog_options(const shell::PluginArgs& args);

// "png" -> "*.[pP][nN][gG]": the file chooser's patterns compare letter case exactly, and
// "PHOTO.JPG" should match a filter for "jpg". "*" stays "*".
std::string extension_pattern(const std::string& extension);

}  // namespace tessaloom
