/*
 * Maps command names to the code that answers them. Most rows wrap a function that takes a typed
 * request record; one passes a single string argument, and the media server port is answered
 * immediately without reading its arguments. Two small adapters stand between the table and the
 * commands, one checking an upload's source path and one supplying the desktop clipboard. The
 * table is built on the first call of command_table() and only read after that, so a row found in
 * it stays valid for the rest of the process.
 */
#include "app/command_table.hpp"

#include "app/upload_source.hpp"
#include "commands/caller_output_folder.hpp"
#include "commands/copy_image_to_clipboard.hpp"
#include "commands/media_upload_commands.hpp"
#include "commands/replicate_commands.hpp"
#include "commands/save_generation_result.hpp"
#include "commands/save_output_commands.hpp"
#include "media_server/media_server_port.hpp"
#include "shell/platform.hpp"

namespace tessaloom {

// Compares names exactly, in table order, so the first of two equal names would win. An unknown
// name gives nullptr, which the caller must check.
const CommandRow* CommandTable::find(std::string_view name) const {
  for (const auto& row : rows_) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

namespace {

// Only a file the user chose or one inside the file-system scope is copied into Uploads, where
// the window's protocols serve it.
Result<MediaUploadResponse> copy_allowed_file_into_uploads(const CopyMediaUploadRequest& req) {
  auto source = allowed_upload_source(req.source_path);
  if (!source) return source.failure();
  // The request is const, so a copy carries the path that the check returned. The upload then
  // opens that path and not the text the caller sent.
  CopyMediaUploadRequest checked = req;
  checked.source_path = source->string();
  return media_upload_copy_from_path(checked);
}

Status copy_image_to_clipboard(const std::string& file_path) {
  return copy_image_file_to(file_path, shell::desktop_clipboard());
}

// Any arguments are ignored. Start-up completes the cell before the shell exists, so the
// failure is never seen in a running application.
CommandAnswer answer_media_server_port(const IpcArguments&) {
  auto port = media_server_port();
  if (!port) return failure_answer("Media server not started");
  // The port goes out as bare JSON text: port 8080 is answered as the number 8080, without quotes.
  return reply_answer(std::to_string(*port));
}

// The names are what callers send, so changing one breaks them. The row
// media_upload_copy_from_path must stay bound to the checking adapter; binding the command of the
// same name directly would skip the source check.
CommandTable make_command_table() {
  return {
      record_command<ReplicateCreateRequest>("replicate_create_prediction", replicate_create_prediction),
      record_command<ReplicateGetRequest>("replicate_get_prediction", replicate_get_prediction),
      record_command<ReplicateModelRequest>("replicate_get_model", replicate_get_model),
      record_command<ReplicateModelVersionRequest>("replicate_get_model_version", replicate_get_model_version),
      record_command<ReplicateSearchRequest>("replicate_search_models", replicate_search_models),
      record_command<ReplicateCollectionRequest>("replicate_get_collection", replicate_get_collection),
      record_command<BeginMediaUploadRequest>("media_upload_begin", media_upload_begin),
      record_command<AppendMediaUploadChunkRequest>("media_upload_append_chunk", media_upload_append_chunk),
      record_command<FinishMediaUploadRequest>("media_upload_finish", media_upload_finish),
      record_command<CopyMediaUploadRequest>("media_upload_copy_from_path", copy_allowed_file_into_uploads),
      record_command<SaveOutputRequest>("save_output_to_disk", save_output_to_disk),
      record_command<DownloadAndSaveRequest>("download_and_save_output", download_and_save_output),
      record_command<SaveGenerationRequest>("save_generation_result", save_generation_result),
      record_command<OutputFolderRequest>("check_output_folder", check_output_folder),
      string_command("copy_image_to_clipboard", "filePath", copy_image_to_clipboard),
      CommandRow{"get_media_server_port", CommandMode::immediate, answer_media_server_port},
  };
}

}  // namespace

// If several threads make the first call together, the language lets one build the table while the
// others wait.
const CommandTable& command_table() {
  // Never destroyed: tasks still running at exit may read their rows.
  static const CommandTable* table = new CommandTable(make_command_table());
  return *table;
}

}  // namespace tessaloom
