#pragma once
// The application's permission data as compiled in from config/: the sixteen manifests of the
// shell and its plug-ins, the list the capability "main" resolves to over them, and what is
// granted in all, with this application's own plug-ins (config/permissions/added) beside it.

#include "common/result.hpp"
#include "shell/permissions/permission_model.hpp"

namespace tessaloom {

struct BuiltinPermissions {
  ManifestMap manifests;                   // config/permissions/*.json
  ManifestMap added_manifests;             // config/permissions/added/*.json
  AccessControlList access_control_list;  // config/capabilities/main.json over `manifests`
  AccessControlList granted;              // the above, then every other capability
};

// Parses, expands and checks the data; any fault is a start-up failure.
Result<BuiltinPermissions> load_builtin_permissions();

}  // namespace tessaloom
