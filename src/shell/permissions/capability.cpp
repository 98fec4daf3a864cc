/*
 * Parses a capability and resolves its permission references into command grants and plug-in
 * scopes. parse_capability checks the shape of the JSON and refuses unknown fields;
 * resolve_capability then has LeafCollector follow each reference through nested sets to single
 * entries, and files their commands by key and their scopes by plug-in. merge_access_lists joins
 * the lists of several capabilities. Each failure carries the capability's identifier once that is
 * known.
 */
#include "shell/permissions/capability.hpp"

#include <algorithm>
#include <set>

namespace tessaloom {
namespace {

Failure bad(const std::string& identifier, const std::string& what) {
  return Failure{"capability \"" + identifier + "\": " + what};
}

// A missing field gives an empty list, so callers that need at least one text must check for it
// themselves. A single item that is not text fails the whole list.
Result<std::vector<std::string>> texts(const Json& object, const char* field, const std::string& id) {
  std::vector<std::string> out;
  if (!object.contains(field)) return out;
  const Json& value = object[field];
  if (!value.is_array()) return bad(id, std::string("\"") + field + "\" must be a list of texts");
  for (const auto& item : value) {
    if (!item.is_string()) return bad(id, std::string("\"") + field + "\" must be a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

Result<std::vector<ScopeEntry>> scope_list(const Json& object, const char* field, const std::string& id) {
  std::vector<ScopeEntry> out;
  if (!object.contains(field)) return out;
  const Json& value = object[field];
  if (!value.is_array()) return bad(id, std::string("\"") + field + "\" must be a list of scope entries");
  for (const auto& item : value) {
    if (!item.is_object() || item.size() != 1 || !item.begin().value().is_string() ||
        !(item.contains("path") || item.contains("url")))
      return bad(id, "a scope entry is {\"path\": text} or {\"url\": text}, not " + item.dump());
    out.push_back(item);
  }
  return out;
}

// `entry` points into the ManifestMap the collector was given, so a Leaf must not outlive that map
// or a change that removes the entry.
struct Leaf {
  std::string manifest;
  const PermissionEntry* entry;
};

// Walks a reference down to its entries, sets through their members in order.
class LeafCollector {
 public:
  explicit LeafCollector(const ManifestMap& manifests) : manifests_(manifests) {}

  // Depth-first: an entry adds one leaf, a set calls this method again for each member. `out` is
  // only appended to, and after a failure it may hold the leaves found so far, so callers must
  // discard it then.
  Status collect(const std::string& reference, std::vector<Leaf>& out) {
    const auto parts = split_reference(reference);
    if (!parts) return Failure{"\"" + reference + "\" is not a permission reference"};
    const auto manifest_it = manifests_.find(parts->manifest);
    if (manifest_it == manifests_.end()) return Failure{"no permission manifest for \"" + reference + "\""};
    const PermissionManifest& manifest = manifest_it->second;

    const PermissionSet* set = nullptr;
    // Tested before the entries and sets, so the name "default" means the manifest's default set
    // even if an entry or set bears that name too. For other names an entry is preferred to a set.
    if (parts->identifier == "default") {
      if (!manifest.default_set) return Failure{"\"" + parts->manifest + "\" has no default set"};
      set = &*manifest.default_set;
    } else if (const auto entry = manifest.entries.find(parts->identifier); entry != manifest.entries.end()) {
      out.push_back({parts->manifest, &entry->second});
      return success();
    } else if (const auto found = manifest.sets.find(parts->identifier); found != manifest.sets.end()) {
      set = &found->second;
    } else {
      return Failure{"no permission \"" + reference + "\""};
    }

    // visiting_ holds the sets on the path from the first reference down to this one. Meeting one
    // of them again means a cycle, which would otherwise recurse without end.
    if (!visiting_.insert(reference).second) return Failure{"the set \"" + reference + "\" contains itself"};
    for (const auto& member : set->members) {
      // A member without a colon belongs to the set's own manifest: in a set of "fs", "read-all"
      // becomes "fs:read-all". A member with a colon is taken as it stands and may lead to another
      // manifest.
      const std::string full = member.find(':') == std::string::npos ? parts->manifest + ":" + member : member;
      if (auto s = collect(full, out); !s) return s;
    }
    // Leaving the path again lets two sibling sets share a third one without being taken for a
    // cycle. Its leaves are then collected twice, and its commands granted twice. After a failure
    // the reference stays in visiting_, so the collector should not be used further.
    visiting_.erase(reference);
    return success();
  }

 private:
  const ManifestMap& manifests_;
  std::set<std::string> visiting_;
};

void append(std::vector<ScopeEntry>& to, const std::vector<ScopeEntry>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

Result<Capability> parse_capability(const Json& data) {
  if (!data.is_object() || !data.contains("identifier") || !data["identifier"].is_string())
    return Failure{"a capability must be an object with a text \"identifier\""};
  Capability capability{.identifier = data["identifier"].get<std::string>()};
  const std::string& id = capability.identifier;
  for (const auto& [field, value] : data.items()) {
    static const std::set<std::string> known{"identifier", "windows", "webviews", "local", "permissions"};
    // A misspelt field stops the load instead of being ignored, so a restriction cannot drop out
    // unnoticed.
    if (!known.contains(field)) return bad(id, "unknown field \"" + field + "\"");
  }
  // The value must be the JSON boolean true; a missing field, false or the text "true" is refused.
  // This is what allows resolve_capability to mark its grants as local.
  if (!data.contains("local") || data["local"] != true)
    return bad(id, "only capabilities for the application's own pages (\"local\": true) are supported");

  auto windows = texts(data, "windows", id);
  if (!windows) return windows.failure();
  auto webviews = texts(data, "webviews", id);
  if (!webviews) return webviews.failure();
  // One of the two lists may be empty, as a match on either label is enough for a grant. With both
  // empty no call could match.
  if (windows->empty() && webviews->empty()) return bad(id, "names no window or web view");
  capability.windows = std::move(*windows);
  capability.webviews = std::move(*webviews);

  if (!data.contains("permissions") || !data["permissions"].is_array())
    return bad(id, "\"permissions\" must be a list");
  for (const auto& item : data["permissions"]) {
    if (item.is_string()) {
      // The text form carries no extra scope. The object form carries one even when "allow" and
      // "deny" are both absent, and resolve_capability tells the two apart by that.
      capability.permissions.push_back({item.get<std::string>(), std::nullopt});
      continue;
    }
    if (!item.is_object() || !item.contains("identifier") || !item["identifier"].is_string())
      return bad(id, "a permission is a reference text or an object with \"identifier\"");
    for (const auto& [field, value] : item.items()) {
      if (field != "identifier" && field != "allow" && field != "deny")
        return bad(id, "unknown permission field \"" + field + "\"");
    }
    auto allow = scope_list(item, "allow", id);
    if (!allow) return allow.failure();
    auto deny = scope_list(item, "deny", id);
    if (!deny) return deny.failure();
    capability.permissions.push_back(
        {item["identifier"].get<std::string>(), Scope{std::move(*allow), std::move(*deny)}});
  }
  return capability;
}

Result<AccessControlList> resolve_capability(const ManifestMap& manifests, const Capability& capability) {
  AccessControlList acl;
  // The one grant copied under each command key below. The window and web-view patterns belong to
  // the whole capability, so its commands differ only in their key.
  const ResolvedCommand grant{.origin = OriginRule::local,
                              .window_patterns = capability.windows,
                              .webview_patterns = capability.webviews};
  LeafCollector collector(manifests);

  for (const auto& permission : capability.permissions) {
    std::vector<Leaf> leaves;
    if (auto s = collector.collect(permission.reference, leaves); !s)
      return bad(capability.identifier, s.error());

    bool grants_commands = false;
    for (const auto& [manifest, entry] : leaves) {
      const std::string plugin = plugin_name_of(manifest);
      // For the plug-in name "fs" and the command "read_file" the key is "plugin:fs|read_file",
      // the form in which a call is looked up. A second permission with the same command adds
      // another grant under that key.
      for (const auto& command : entry->allowed_commands)
        acl.allowed_commands["plugin:" + plugin + "|" + command].push_back(grant);
      for (const auto& command : entry->denied_commands)
        acl.denied_commands["plugin:" + plugin + "|" + command].push_back(grant);

      // Presence counts here, not content: a scope list that is given but empty still makes the
      // entry a scoped one.
      const bool has_scope = entry->scope_allow.has_value() || entry->scope_deny.has_value();
      const bool has_commands = !entry->allowed_commands.empty() || !entry->denied_commands.empty();
      grants_commands = grants_commands || has_commands;
      // Scopes bound to single commands are not used by this application; refuse rather than
      // widen them to the plug-in's global scope.
      if (has_scope && has_commands)
        return bad(capability.identifier, "\"" + manifest + ":" + entry->identifier +
                                              "\" joins commands with scopes, which is not supported");
      if (!has_scope) continue;
      // The index creates the plug-in's scope on first use; later entries append to it, which
      // keeps grant order.
      Scope& scope = acl.global_scopes[plugin];
      if (entry->scope_allow) append(scope.allow, *entry->scope_allow);
      if (entry->scope_deny) append(scope.deny, *entry->scope_deny);
    }

    // Handled after the loop because grants_commands must cover all leaves of the permission. One
    // leaf that allows or denies a command is enough to refuse the extra scope.
    if (permission.extra_scope) {
      if (grants_commands)
        return bad(capability.identifier, "the scope given with \"" + permission.reference +
                                              "\" would bind commands, which is not supported");
      // Used without a test because collect has already split this same reference successfully.
      // The extra scope goes to the plug-in named in the reference, even when a set has led to
      // entries of other manifests.
      const auto parts = split_reference(permission.reference);
      Scope& scope = acl.global_scopes[plugin_name_of(parts->manifest)];
      append(scope.allow, permission.extra_scope->allow);
      append(scope.deny, permission.extra_scope->deny);
    }
  }
  return acl;
}

// Grants and scope entries are appended without removing duplicates. A denial taken over from one
// capability also overrides what another allows for the same caller, since denied grants are
// checked first. `from` must be a different object from `into`, because a vector cannot insert a
// range of its own elements.
void merge_access_lists(AccessControlList& into, const AccessControlList& from) {
  for (const auto& [key, grants] : from.allowed_commands) {
    auto& target = into.allowed_commands[key];
    target.insert(target.end(), grants.begin(), grants.end());
  }
  for (const auto& [key, grants] : from.denied_commands) {
    auto& target = into.denied_commands[key];
    target.insert(target.end(), grants.begin(), grants.end());
  }
  for (const auto& [plugin, scope] : from.global_scopes) {
    Scope& target = into.global_scopes[plugin];
    append(target.allow, scope.allow);
    append(target.deny, scope.deny);
  }
}

}  // namespace tessaloom
