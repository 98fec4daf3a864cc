/*
 * Maps a file name to a Content-Type by a linear search through one of three constant tables. Two
 * lookups cut the path to its last component, find the last dot there and share a helper that
 * lower-cases what follows and compares it whole. The third compares the end of the key as it
 * stands. A name that matches no row gets kOctetStream. The views returned point at string
 * literals, so they outlive the argument.
 */
#include "common/mime_types.hpp"

#include <string>
#include <utility>

namespace tessaloom {
namespace {

using TypeTable = std::pair<std::string_view, std::string_view>;

// Keys must be lower-case and without the dot, because the search text is lower-cased and starts
// after the dot; a key such as "MP4" could not match.
constexpr TypeTable kMediaTypes[] = {
    {"mp4", "video/mp4"},        {"m4v", "video/mp4"},         {"webm", "video/webm"},
    {"mov", "video/quicktime"},  {"avi", "video/x-msvideo"},   {"mkv", "video/x-matroska"},
    {"mp3", "audio/mpeg"},       {"wav", "audio/wav"},         {"ogg", "audio/ogg"},
    {"flac", "audio/flac"},      {"aac", "audio/aac"},         {"m4a", "audio/mp4"},
    {"wma", "audio/x-ms-wma"},   {"opus", "audio/opus"},       {"png", "image/png"},
    {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"webp", "image/webp"},      {"bmp", "image/bmp"},         {"svg", "image/svg+xml"},
};

// "opus" gives audio/ogg here but audio/opus in the table above.
constexpr TypeTable kAssetTypes[] = {
    {"png", "image/png"},        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},        {"webp", "image/webp"},      {"bmp", "image/bmp"},
    {"svg", "image/svg+xml"},    {"avif", "image/avif"},      {"ico", "image/x-icon"},
    {"mp4", "video/mp4"},        {"m4v", "video/mp4"},        {"webm", "video/webm"},
    {"mov", "video/quicktime"},  {"mkv", "video/x-matroska"}, {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},        {"ogg", "audio/ogg"},        {"oga", "audio/ogg"},
    {"m4a", "audio/mp4"},        {"aac", "audio/aac"},        {"flac", "audio/flac"},
    {"opus", "audio/ogg"},       {"json", "application/json"}, {"txt", "text/plain; charset=utf-8"},
};

// Keyed by the whole ending, dot included.
constexpr TypeTable kAppAssetTypes[] = {
    {".html", "text/html"},       {".js", "text/javascript"},   {".mjs", "text/javascript"},
    {".css", "text/css"},         {".svg", "image/svg+xml"},    {".webp", "image/webp"},
    {".png", "image/png"},        {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},        {".ico", "image/x-icon"},     {".json", "application/json"},
    {".woff2", "font/woff2"},     {".woff", "font/woff"},       {".ttf", "font/ttf"},
    {".wasm", "application/wasm"}, {".txt", "text/plain"},      {".map", "application/json"},
};

// Without this cut, a dot in a folder name would count: in "a.mp4/readme" the last dot of the
// whole path belongs to the folder.
std::string_view last_component(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view type_of_extension(const auto& table, std::string_view name, std::size_t dot) {
  // A name that ends in its dot gives an empty extension, which matches no row.
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [known, type] : table) {
    if (known == extension) return type;
  }
  return kOctetStream;
}

}  // namespace

std::string_view media_mime_type(std::string_view path) {
  const std::string_view name = last_component(path);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return kOctetStream;
  return type_of_extension(kMediaTypes, name, dot);
}

std::string_view asset_mime_type(std::string_view path) {
  const std::string_view name = last_component(path);
  const auto dot = name.rfind('.');
  // A leading dot counts here: ".png" gives image/png, while media_mime_type refuses such a name.
  if (dot == std::string_view::npos) return kOctetStream;
  return type_of_extension(kAssetTypes, name, dot);
}

std::string_view app_asset_mime_type(std::string_view key) {
  for (const auto& [ending, type] : kAppAssetTypes) {
    // No ending is the tail of another ("app.mjs" does not end with ".js"), so the order of the
    // rows does not matter.
    if (key.ends_with(ending)) return type;
  }
  return kOctetStream;
}

}  // namespace tessaloom
