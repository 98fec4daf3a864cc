#pragma once
// A capability grants permissions of the manifests to windows (config/capabilities/*.json);
// resolving it against ManifestMap yields the AccessControlList the shell checks calls with.

#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "shell/permissions/permission_model.hpp"

namespace tessaloom {

struct CapabilityPermission {
  std::string reference{};             // "<manifest key>:<identifier>"
  std::optional<Scope> extra_scope{};  // the object form {"identifier", "allow", "deny"}
};

struct Capability {
  std::string identifier{};
  std::vector<std::string> windows{};   // window-label glob patterns
  std::vector<std::string> webviews{};  // web-view-label glob patterns
  std::vector<CapabilityPermission> permissions{};
};

// Only capabilities for local pages exist here: one that asks for remote pages is refused.
Result<Capability> parse_capability(const Json& data);

// Each granted command gives one ResolvedCommand under "plugin:<plug-in>|<command>" (grants
// are not merged); scope entries of a permission that allows no command go to its plug-in's
// global scope, in grant order.
Result<AccessControlList> resolve_capability(const ManifestMap& manifests, const Capability& capability);

// Adds `from`'s grants and scopes after `into`'s.
void merge_access_lists(AccessControlList& into, const AccessControlList& from);

}  // namespace tessaloom
