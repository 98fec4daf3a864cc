#pragma once
// Opens a file for the media server only when it is a regular file inside the served folder.
// The check is made on the opened descriptor itself, so a link swapped in between the check
// and the open can never lead outside.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <variant>

#include "media_server/unique_fd.hpp"

namespace tessaloom {

enum class MediaFileError {
  NotFound,    // not inside the folder, missing, or not an absolute path
  CannotRead,  // its metadata cannot be read
  CannotOpen,  // no access, a folder, a FIFO or anything else that is not a regular file
};

struct OpenedMediaFile {
  UniqueFd fd;
  std::uint64_t size = 0;
};

using MediaFileOutcome = std::variant<OpenedMediaFile, MediaFileError>;

MediaFileOutcome open_media_file(std::string_view path, const std::filesystem::path& root);

// Whether the file gives a byte at offset: the answer's status is sent before its body, so a
// file that cannot be read is caught here rather than as a cut-off body.
bool media_file_readable_at(int fd, std::uint64_t offset);

// Both paths canonical: true when path is root or lies below it, compared component by
// component (so ".../Tessaloom2" is not inside ".../Tessaloom").
bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace tessaloom
