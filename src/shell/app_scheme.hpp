#pragma once
// The app origin tessaloom://localhost/: every request path is answered from the embedded asset
// table, with the single-page fallback, so any route of the page loads the page itself.

#include <optional>
#include <string>
#include <string_view>

#include "shell/embedded_asset_table.hpp"

namespace tessaloom::shell {

inline constexpr std::string_view kAppScheme = "tessaloom";

// The table key for a request path: one trailing "/" dropped, percent-decoded (bytes that are
// not UTF-8 become U+FFFD), "" -> "/index.html", empty and "." components dropped.
std::string app_asset_key(std::string_view request_path);

struct AppAssetResponse {
  std::string key;  // the entry that answered
  std::string body;
  std::string_view content_type;
};

// The key, then key + ".html", then key + "/index.html", then "/index.html"; none only when
// even "/index.html" is missing.
std::optional<AppAssetResponse> serve_app_asset(const EmbeddedAssetTable& table,
                                                std::string_view request_path);

}  // namespace tessaloom::shell
