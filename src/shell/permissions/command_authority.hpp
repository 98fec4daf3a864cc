#pragma once
// The access check of plug-in calls: which "plugin:" commands a page may call, from which
// window, web view and origin, and the scopes the plug-ins then apply.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "shell/permissions/permission_model.hpp"

namespace tessaloom {

struct CallSource {
  std::string page_url{};  // URL of the calling document
  std::string window_label{};
  std::string webview_label{};
};

// Only the application's own origin is a local page: tessaloom://localhost. A document
// loaded through asset:// or from anywhere else is remote.
bool is_local_page(std::string_view page_url);

class CommandAuthority {
 public:
  explicit CommandAuthority(AccessControlList list);

  // The grants of `key` that match the caller, or "Command <key> not allowed by ACL".
  Result<std::vector<ResolvedCommand>> check(std::string_view key, const CallSource& source) const;

  // The global scope of a plug-in (empty when none is granted).
  const Scope& global_scope(std::string_view plugin) const;

  const AccessControlList& list() const { return list_; }

 private:
  AccessControlList list_;
};

std::string not_allowed_by_acl(std::string_view key);
std::string command_not_found(std::string_view key);

}  // namespace tessaloom
