#pragma once
// Downloads a URL into a folder: the body is streamed to a temporary file there and given its
// name only after a complete 2xx answer, so a failed or cut-off download leaves no file. An
// existing file of that name is never replaced (see PendingFile::place_without_replacing).

#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace tessaloom {

// The prefixes a command puts before each kind of failure; a status outside 2xx is always
// "Download failed with status: <code> <reason>".
struct DownloadTexts {
  const char* request_failed;  // nothing sent, or no answer arrived
  const char* body_failed;     // the body did not arrive whole
  const char* write_failed;    // the file could not be written
};

// The name the file was saved under.
Result<std::string> download_to_file(const std::string& url, const std::filesystem::path& folder,
                                     const std::string& file_name, const DownloadTexts& texts);

}  // namespace tessaloom
