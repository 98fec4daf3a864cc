#pragma once
// The Content-Type of a file by its name, for each place that serves files. The three tables
// stand side by side because their rules differ on purpose: the media server streams only media
// to players, the asset protocol also shows a few documents and icons, and the app origin serves
// the page's own build (scripts, styles, fonts).

#include <string_view>

namespace tessaloom {

inline constexpr std::string_view kOctetStream = "application/octet-stream";

// Media streamed by the media server: the lower-cased text after the last "." of the path's
// last component; a name whose only "." leads it (".mp4") has no extension.
std::string_view media_mime_type(std::string_view path);

// Files shown through asset://: the lower-cased text after the last "." of the last component.
std::string_view asset_mime_type(std::string_view path);

// Entries of the page's embedded build, matched by the key's ending as written (case-sensitive).
std::string_view app_asset_mime_type(std::string_view key);

}  // namespace tessaloom
