/*
 * Cuts the extension out of a path's last component and finds its type by scanning the header's
 * table in order.
 */
#include "media_server/media_mime_types.hpp"

#include <string>

namespace tessaloom {

std::string_view media_mime_type(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return kDefaultMediaMimeType;

  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    // Only ASCII letters change, whatever the locale, so the table's keys must stay lower-case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [known, type] : MEDIA_MIME_TYPES) {
    if (known == extension) return type;
  }
  return kDefaultMediaMimeType;
}

}  // namespace tessaloom
