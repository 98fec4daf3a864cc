#pragma once
// Manifests are kept as compact descriptions (config/permissions/*.json): the plug-in's
// commands, from which the allow-/deny- pair of each follows by rule, the few entries that
// differ from the rule, folder-scope groups with the sets formed over them, and the default
// set. Expansion turns a description into the full PermissionManifest and refuses anything
// malformed, so a typo in the data stops start-up instead of silently granting less or more.

#include <string>
#include <utility>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "shell/permissions/permission_model.hpp"

namespace tessaloom {

// "set_title" -> "set-title": identifiers write a command's underscores as hyphens.
std::string command_identifier(std::string_view command);

// One description -> (manifest key, manifest). References to other manifests ("x:default")
// are checked by build_manifest_map, which sees them all.
Result<std::pair<std::string, PermissionManifest>> expand_manifest(const Json& description);

// Expands every description; keys must be unique and every set member must name an entry or
// set of its manifest, or (with ":") the entry, set or default set of another manifest.
Result<ManifestMap> build_manifest_map(const std::vector<Json>& descriptions);

}  // namespace tessaloom
