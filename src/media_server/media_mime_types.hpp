#pragma once
// The Content-Type of a served file, chosen by the lower-cased extension of its name.

#include <array>
#include <string_view>
#include <utility>

namespace tessaloom {

inline constexpr std::string_view kDefaultMediaMimeType = "application/octet-stream";

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 21> MEDIA_MIME_TYPES{{
    {"mp4", "video/mp4"},        {"m4v", "video/mp4"},         {"webm", "video/webm"},
    {"mov", "video/quicktime"},  {"avi", "video/x-msvideo"},   {"mkv", "video/x-matroska"},
    {"mp3", "audio/mpeg"},       {"wav", "audio/wav"},         {"ogg", "audio/ogg"},
    {"flac", "audio/flac"},      {"aac", "audio/aac"},         {"m4a", "audio/mp4"},
    {"wma", "audio/x-ms-wma"},   {"opus", "audio/opus"},       {"png", "image/png"},
    {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"webp", "image/webp"},      {"bmp", "image/bmp"},         {"svg", "image/svg+xml"},
}};

// The type for a path's last component: the text after its last "." (none when the only "."
// leads the name), lower-cased; the default when there is no extension or no match.
std::string_view media_mime_type(std::string_view path);

}  // namespace tessaloom
