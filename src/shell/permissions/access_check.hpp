#pragma once
// The access check of one plug-in call against the resolved list: which grants of the key
// match the caller's window, web view and origin.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "shell/permissions/permission_model.hpp"

namespace tessaloom {

struct CallSource {
  std::string_view page_origin;  // origin (or URL) of the calling document
  std::string_view window_label;
  std::string_view webview_label;
};

// Only the application's own origin is a local page: tessaloom://localhost. A document
// loaded through asset:// or from anywhere else is remote.
bool is_local_page(std::string_view page_origin);

// The grants of `key` that match the caller (a denied grant that matches refuses the call),
// or "Command <key> not allowed by ACL". Keys compare byte for byte.
Result<std::vector<ResolvedCommand>> retained_grants(const AccessControlList& list, std::string_view key,
                                                     const CallSource& source);

std::string not_allowed_by_acl(std::string_view key);

}  // namespace tessaloom
