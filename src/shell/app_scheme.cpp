/*
 * Maps a request path to a table key and tries that key, two HTML variants of it and the start
 * page in turn.
 */
#include "shell/app_scheme.hpp"

#include "common/mime_types.hpp"
#include "common/percent_decoding.hpp"
#include "common/utf8.hpp"

namespace tessaloom::shell {

std::string app_asset_key(std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = utf8_lossy(percent_decode_lenient(request_path));
  if (path.empty()) return "/index.html";
  std::string key;
  std::size_t start = 0;
  // Decoding came first, so an encoded "%2F" splits like a plain slash: "/a//b/./c" becomes
  // "/a/b/c".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view component(path.data() + start, end - start);
    if (!component.empty() && component != ".") {
      key += '/';
      key += component;
    }
    start = end + 1;
  }
  // "/." leaves no component and gives "/".
  return key.empty() ? "/" : key;
}

std::optional<AppAssetResponse> serve_app_asset(const EmbeddedAssetTable& table,
                                                std::string_view request_path) {
  const std::string key = app_asset_key(request_path);
  for (std::string candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto body = table.get(candidate)) {
      // Typed by the entry that answered, not the requested path, and before candidate is moved
      // away.
      std::string_view type = app_asset_mime_type(candidate);
      return AppAssetResponse{std::move(candidate), std::move(*body), type};
    }
  }
  return std::nullopt;
}

}  // namespace tessaloom::shell
