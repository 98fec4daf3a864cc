/*
 * Strips one slash, undoes the escapes, then reads UTF-8, since one character may span several
 * escapes (%C3%A9).
 */
#include "media_server/media_target.hpp"

#include "common/percent_decoding.hpp"
#include "common/utf8.hpp"

namespace tessaloom {

std::string media_path_from_target(std::string_view target) {
  if (!target.empty() && target.front() == '/') target.remove_prefix(1);
  return utf8_lossy(percent_decode_lenient(target));
}

}  // namespace tessaloom
