#pragma once
// Answers one media request: which file, which part of it, which status and headers. The
// answer is a description; the connection writes it to the socket (and leaves out the body
// for HEAD).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "media_server/unique_fd.hpp"

namespace tessaloom {

inline constexpr const char* kMediaNotFound = "Not found";
inline constexpr const char* kMediaCannotRead = "Cannot read file";
inline constexpr const char* kMediaCannotOpen = "Cannot open file";
inline constexpr const char* kMediaFailedToRead = "Failed to read file";
inline constexpr const char* kMediaTextType = "text/plain; charset=UTF-8";

struct MediaRequest {
  std::string target;                // exactly as sent in the request line
  std::optional<std::string> range;  // the first Range header, whatever its case
};

// A part of an open file to send as the body.
struct FileSlice {
  UniqueFd fd;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct MediaResponse {
  unsigned status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  std::string text;                                          // body of a text answer
  std::optional<FileSlice> file;                             // body of a file answer

  std::uint64_t content_length() const { return file ? file->length : text.size(); }
};

// The folders of results saved outside the documents root (the day folders of a folder the
// user chose), asked only for a file that is not inside the root.
using OutputFolderLookup = std::function<std::vector<std::filesystem::path>()>;

// documents_root is the served folder as looked up for this request (a failure means the
// system reports no Documents folder: only the output folders are then served).
MediaResponse handle_media_request(const MediaRequest& request,
                                   const Result<std::filesystem::path>& documents_root,
                                   const OutputFolderLookup& output_folders = {});

// A plain-text answer, as used for failures.
MediaResponse media_text_response(unsigned status, std::string text);

}  // namespace tessaloom
