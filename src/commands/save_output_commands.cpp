/*
 * Saves one output file, either from base64 bytes in the request or from a download, and replies
 * with its full path and its name. Both commands first go through created_output_folder, which
 * checks the extension and settles the folder, and then build the file name from the local time,
 * the node id and the extension. Each step that fails ends the command with a text naming that
 * step.
 */
#include "commands/save_output_commands.hpp"

#include "commands/caller_output_folder.hpp"
#include "commands/download_to_file.hpp"
#include "commands/file_ops.hpp"
#include "commands/folders.hpp"
#include "commands/path_text.hpp"
#include "common/base64.hpp"

namespace tessaloom {
namespace {

// The caller's folder (a leading "~" is the home folder) or, when none is named, outputs_dir;
// created with its parents. Page-chosen folders and extensions are checked first, so that
// no caller can place a file of its choosing where the desktop would read or run it.
Result<std::filesystem::path> created_output_folder(const std::optional<std::string>& output_dir,
                                                    const std::string& extension) {
  // Tested before any folder work, so a refused extension leaves no new folder behind.
  if (!is_saved_output_extension(extension)) {
    return Failure{"Failed to write file: only media and text extensions are saved"};
  }
  std::filesystem::path folder;
  if (output_dir) {
    auto checked = caller_output_folder(*output_dir);
    if (!checked) return Failure{"Failed to create output directory: " + checked.error()};
    folder = std::move(*checked);
  } else {
    auto outputs = outputs_dir();
    if (!outputs) return outputs.failure();
    folder = std::move(*outputs);
  }
  if (auto created = create_folder_chain(folder); !created) {
    return Failure{"Failed to create output directory: " + created.error()};
  }
  return folder;
}

// Takes the name returned by the placing step, not the one asked for, so the reply names the file
// as it was really placed.
SaveOutputResponse reply_for(const std::filesystem::path& folder, const std::string& file_name) {
  return SaveOutputResponse{path_text(folder / file_name), file_name};
}

}  // namespace

Result<SaveOutputResponse> save_output_to_disk(const SaveOutputRequest& req) {
  auto folder = created_output_folder(req.output_dir, req.extension);
  if (!folder) return folder.failure();
  std::string name = output_file_name(local_time_now(), req.node_id, req.extension);

  // The whole text is decoded before a file is opened, so bad base64 writes no file, though the
  // folder already exists by then.
  auto bytes = base64_decode(req.bytes_base64);
  if (!bytes) return Failure{"Failed to decode base64: " + bytes.error()};

  auto file = PendingFile::create(*folder);
  if (!file) return Failure{"Failed to write file: " + file.error()};
  if (auto written = file->write(*bytes); !written) {
    return Failure{"Failed to write file: " + written.error()};
  }
  // The bytes go into a pending file first and get their name only here, after the write has
  // succeeded.
  auto placed = file->place_without_replacing(name);
  if (!placed) return Failure{"Failed to write file: " + placed.error()};
  return reply_for(*folder, *placed);
}

Result<SaveOutputResponse> download_and_save_output(const DownloadAndSaveRequest& req) {
  auto folder = created_output_folder(req.output_dir, req.extension);
  if (!folder) return folder.failure();
  std::string name = output_file_name(local_time_now(), req.node_id, req.extension);

  // These prefixes keep the failure texts of the download apart by stage.
  const DownloadTexts texts{
      .request_failed = "Failed to download: ",
      .body_failed = "Failed to read response body: ",
      .write_failed = "Failed to write file: ",
  };
  auto placed = download_to_file(req.url, *folder, name, texts);
  if (!placed) return placed.failure();
  return reply_for(*folder, *placed);
}

}  // namespace tessaloom
