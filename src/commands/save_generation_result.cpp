#include "commands/save_generation_result.hpp"

#include "commands/caller_output_folder.hpp"
#include "commands/download_to_file.hpp"
#include "commands/file_ops.hpp"
#include "commands/folders.hpp"
#include "commands/generation_id.hpp"
#include "commands/path_text.hpp"
#include "common/output_folders.hpp"

namespace tessaloom {
namespace {

// The generated text itself, written as it stands.
Result<std::string> save_text(const std::filesystem::path& folder, const std::string& name,
                              const std::string& text) {
  auto file = PendingFile::create(folder);
  if (!file) return Failure{"Failed to write text file: " + file.error()};
  if (auto written = file->write(text); !written) {
    return Failure{"Failed to write text file: " + written.error()};
  }
  auto placed = file->place_without_replacing(name);
  if (!placed) return Failure{"Failed to write text file: " + placed.error()};
  return placed;
}

// The day folder of the user's chosen folder (checked as every page-named folder is), or the
// default one under Documents.
Result<std::filesystem::path> day_folder(const std::optional<std::string>& output_dir, const std::tm& local_time) {
  if (!output_dir) return generation_day_dir(local_time);
  auto chosen = caller_output_folder(*output_dir);
  if (!chosen) return Failure{"Failed to create output directory: " + chosen.error()};
  return *chosen / day_stamp(local_time);
}

}  // namespace

Result<SaveGenerationResponse> save_generation_result(const SaveGenerationRequest& req) {
  const std::string& media_type = req.metadata.media_type;
  std::string id = new_generation_id();
  std::tm local_time = local_time_now();  // one reading for the folder's and the name's stamps
  std::string name = generation_file_name(local_time, id, media_type, req.output_url);

  auto folder = day_folder(req.output_dir, local_time);
  if (!folder) return folder.failure();
  if (auto created = create_folder_chain(*folder); !created) {
    return Failure{"Failed to create output directory: " + created.error()};
  }
  if (req.output_dir) {
    // Without this the window could not show what it saves there: refuse rather than save blind.
    if (auto remembered = remember_output_folder(*folder); !remembered) {
      return Failure{"Failed to create output directory: " + remembered.error()};
    }
  }

  Result<std::string> saved = Failure{};
  if (media_type == "text") {
    saved = save_text(*folder, name, req.output_url);
  } else {
    const DownloadTexts texts{
        .request_failed = "Failed to download output: ",
        .body_failed = "Failed to read response body: ",
        .write_failed = "Failed to write output file: ",
    };
    saved = download_to_file(req.output_url, *folder, name, texts);
  }
  if (!saved) return saved.failure();
  return SaveGenerationResponse{std::move(id), path_text(*folder / *saved), *saved};
}

}  // namespace tessaloom
