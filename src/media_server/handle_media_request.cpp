/*
 * Finds the requested file, first under the documents root and then in the output folders, and
 * describes the answer as status, headers and either text or a slice of the open file. The
 * descriptor stays in the lookup outcome while the range is evaluated and a byte is probed, and
 * moves into the response only once the answer is settled.
 */
#include "media_server/handle_media_request.hpp"

#include <string_view>

#include "common/app_origin.hpp"
#include "common/mime_types.hpp"
#include "media_server/byte_range.hpp"
#include "media_server/media_file.hpp"
#include "media_server/media_target.hpp"

namespace tessaloom {
namespace {

// A null range sends the whole file with the default status 200. Bytes 100 to 199 of 1000 give
// 206, "bytes 100-199/1000", offset 100 and length 100.
MediaResponse file_response(std::string_view type, OpenedMediaFile file, const ByteRange* range) {
  MediaResponse response;
  response.headers.emplace_back("Content-Type", std::string(type));
  // Only the descriptor is moved out; file.size stays readable for the Content-Range header below.
  FileSlice slice{std::move(file.fd), 0, file.size};
  if (range) {
    response.status = 206;
    response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                       std::to_string(range->last) + "/" +
                                                       std::to_string(file.size));
    slice.offset = range->first;
    slice.length = range->length();
  }
  response.headers.emplace_back("Accept-Ranges", "bytes");
  // The page draws video frames onto a canvas (a still of an upload), which needs a CORS answer;
  // only the page's own origin gets one.
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kAppOrigin));
  response.file = std::move(slice);
  return response;
}

bool is_not_found(const MediaFileOutcome& outcome) {
  const auto* error = std::get_if<MediaFileError>(&outcome);
  return error != nullptr && *error == MediaFileError::NotFound;
}

}  // namespace

MediaResponse media_text_response(unsigned status, std::string text) {
  MediaResponse response;
  response.status = status;
  response.headers.emplace_back("Content-Type", kMediaTextType);
  response.text = std::move(text);
  return response;
}

MediaResponse handle_media_request(const MediaRequest& request,
                                   const Result<std::filesystem::path>& documents_root,
                                   const OutputFolderLookup& output_folders) {
  std::string path = media_path_from_target(request.target);
  // Starting from NotFound lets a failed documents_root go straight on to the output folders.
  MediaFileOutcome outcome = MediaFileError::NotFound;
  if (documents_root) outcome = open_media_file(path, *documents_root);
  if (is_not_found(outcome) && output_folders) {
    for (const auto& folder : output_folders()) {
      outcome = open_media_file(path, folder);
      // An open or read error also ends the search, so it is answered with 500 and not hidden by a
      // later folder's NotFound.
      if (!is_not_found(outcome)) break;
    }
  }
  if (auto* error = std::get_if<MediaFileError>(&outcome)) {
    switch (*error) {
      case MediaFileError::NotFound: return media_text_response(404, kMediaNotFound);
      case MediaFileError::CannotRead: return media_text_response(500, kMediaCannotRead);
      case MediaFileError::CannotOpen: return media_text_response(500, kMediaCannotOpen);
    }
  }
  auto& file = std::get<OpenedMediaFile>(outcome);
  std::string_view type = media_mime_type(path);

  if (request.range) {
    RangeOutcome range = evaluate_byte_range(*request.range, file.size);
    if (std::holds_alternative<UnsatisfiableRange>(range)) {
      MediaResponse response;
      response.status = 416;
      // The "*" form tells the client the real size, so it can ask again with a range that fits.
      response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(file.size));
      return response;
    }
    // A range whose first byte cannot be read is dropped for the whole file.
    auto* byte_range = std::get_if<ByteRange>(&range);
    // Probing comes before the move, since the whole-file path below still needs the descriptor if
    // this fails.
    if (byte_range && media_file_readable_at(file.fd.get(), byte_range->first)) {
      return file_response(type, std::move(file), byte_range);
    }
  }
  // An empty file has no byte to probe, so it skips the check and is answered with 200 and length
  // 0.
  if (file.size > 0 && !media_file_readable_at(file.fd.get(), 0)) {
    return media_text_response(500, kMediaFailedToRead);
  }
  return file_response(type, std::move(file), nullptr);
}

}  // namespace tessaloom
