#include "shell/app_scheme.hpp"

#include "common/percent_decoding.hpp"
#include "common/utf8.hpp"

namespace tessaloom::shell {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

}  // namespace

std::string app_asset_key(std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = utf8_lossy(percent_decode_lenient(request_path));
  if (path.empty()) return "/index.html";
  std::string key;
  std::size_t start = 0;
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
  return key.empty() ? "/" : key;
}

std::string_view content_type_for(std::string_view key) {
  struct Type {
    std::string_view extension, type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html"},       {".js", "text/javascript"},   {".mjs", "text/javascript"},
      {".css", "text/css"},         {".svg", "image/svg+xml"},    {".webp", "image/webp"},
      {".png", "image/png"},        {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},        {".ico", "image/x-icon"},     {".json", "application/json"},
      {".woff2", "font/woff2"},     {".woff", "font/woff"},       {".ttf", "font/ttf"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"},      {".map", "application/json"},
  };
  for (const Type& t : kTypes)
    if (ends_with(key, t.extension)) return t.type;
  return "application/octet-stream";
}

std::optional<AppAssetResponse> serve_app_asset(const EmbeddedAssetTable& table,
                                                std::string_view request_path) {
  const std::string key = app_asset_key(request_path);
  for (std::string candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto body = table.get(candidate)) {
      std::string_view type = content_type_for(candidate);
      return AppAssetResponse{std::move(candidate), std::move(*body), type};
    }
  }
  return std::nullopt;
}

}  // namespace tessaloom::shell
