#pragma once
// The permission vocabulary of the shell's plug-ins: which permissions over their commands
// exist (manifests), and what this application grants (the resolved access list).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"

namespace tessaloom {

// One JSON object with a single key, "path" (file-system plug-in) or "url" (opener).
using ScopeEntry = Json;

struct PermissionEntry {
  std::string identifier{};
  std::optional<std::string> description{};
  std::vector<std::string> allowed_commands{};
  std::vector<std::string> denied_commands{};
  std::optional<std::vector<ScopeEntry>> scope_allow{};
  std::optional<std::vector<ScopeEntry>> scope_deny{};
};

struct PermissionSet {
  std::string identifier{};
  std::string description{};
  // Local identifiers of entries or sets; in "core" also "<manifest>:default" references.
  std::vector<std::string> members{};
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set{};
  std::optional<Json> scope_description{};
  std::map<std::string, PermissionEntry> entries{};  // by identifier, byte order
  std::map<std::string, PermissionSet> sets{};       // never holds the default set
};

// Keys in byte order ("core" < "core:app" < ... < "updater"); std::string compares as bytes.
using ManifestMap = std::map<std::string, PermissionManifest>;

struct Scope {
  std::vector<ScopeEntry> allow{};
  std::vector<ScopeEntry> deny{};
};

enum class OriginRule { local, remote };

struct ResolvedCommand {
  OriginRule origin = OriginRule::local;
  std::string remote_url_pattern{};  // for OriginRule::remote
  std::vector<std::string> window_patterns{};
  std::vector<std::string> webview_patterns{};
  std::optional<std::uint64_t> scope_number{};
};

struct AccessControlList {
  std::map<std::string, std::vector<ResolvedCommand>> allowed_commands{};
  std::map<std::string, std::vector<ResolvedCommand>> denied_commands{};
  std::map<std::uint64_t, Scope> command_scopes{};
  std::map<std::string, Scope> global_scopes{};  // GlobalScopes: plug-in name -> scope
  bool app_commands_checked = false;
};

}  // namespace tessaloom

namespace tessaloom {

// "core:app:default" -> {"core:app", "default"}: the identifier follows the last ":".
struct PermissionReference {
  std::string manifest{};
  std::string identifier{};
};
std::optional<PermissionReference> split_reference(std::string_view reference);

// The plug-in name under which a manifest's commands are invoked: "core:window" -> "window".
std::string plugin_name_of(std::string_view manifest_key);

}  // namespace tessaloom
