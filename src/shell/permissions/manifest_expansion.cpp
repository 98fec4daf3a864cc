/*
 * Turns compact JSON descriptions into full permission manifests and stops at the first fault with
 * a message that names it. Each description gets its own Expander, whose steps fill one shared
 * manifest in a fixed order: entries derived from commands come first, so that explicitly listed
 * entries may replace them, and the consistency check comes last, when the names are in place.
 * build_manifest_map then makes a second pass over the finished map for set members containing
 * ":", because these may point to a manifest that stands later in the input.
 */
#include "shell/permissions/manifest_expansion.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <set>
#include <string_view>

namespace tessaloom {
namespace {

// Empty text is refused here, so the name checks below need no test of their own. Letters are
// limited to ASCII lower case, whatever the locale.
bool all_chars(std::string_view text, std::string_view extra) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || extra.find(c) != std::string_view::npos;
  });
}
// Hyphens are refused, which keeps command_identifier one-to-one: only "set_title" can become
// "set-title", so two different commands cannot end up with the same entry names.
bool is_command_name(std::string_view text) { return all_chars(text, "_"); }
bool is_identifier(std::string_view text) { return all_chars(text, "-"); }
// Colons are allowed because keys such as "core:app" contain them; split_reference therefore cuts
// a reference at its last colon.
bool is_manifest_key(std::string_view text) { return all_chars(text, "-_:"); }

// Good for one run: the steps collect into the members, and run() moves the manifest out at the
// end.
class Expander {
 public:
  explicit Expander(const Json& description) : data_(description) {}

  Result<std::pair<std::string, PermissionManifest>> run() {
    if (!data_.is_object()) return fail("a manifest description must be a JSON object");
    if (auto s = only_keys(data_, {"key", "commands", "entries", "folder_scopes", "sets", "default"},
                           "the description");
        !s)
      return s.failure();
    const auto key_it = data_.find("key");
    // key_ is still empty at this point, so fail() leaves the name out of messages until the key
    // has been found valid.
    if (key_it == data_.end() || !key_it->is_string() || !is_manifest_key(key_it->get<std::string>()))
      return fail("\"key\" must be a plug-in name");
    key_ = key_it->get<std::string>();

    // The steps run in list order. Listed sets follow listed entries because insert_set compares a
    // new name with the entries present so far, and check_entries needs the finished tables since
    // members may refer to names defined later.
    for (auto step : {&Expander::add_rule_entries, &Expander::add_folder_scopes,
                      &Expander::add_listed_entries, &Expander::add_listed_sets,
                      &Expander::add_default_set, &Expander::check_entries}) {
      if (auto s = (this->*step)(); !s) return s.failure();
    }
    return std::pair{key_, std::move(manifest_)};
  }

 private:
  Failure fail(std::string what) const {
    return Failure{"permission manifest" + (key_.empty() ? std::string() : " \"" + key_ + "\"") +
                   ": " + what};
  }

  // Refuses unknown names only; a missing field passes, and each step decides what its absence
  // means. Callers make sure first that the value is an object.
  Status only_keys(const Json& object, std::initializer_list<std::string_view> allowed,
                   std::string_view where) const {
    for (const auto& [name, value] : object.items()) {
      if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
        return fail(std::string(where) + " has an unknown field \"" + name + "\"");
    }
    return success();
  }

  // All or nothing: one item of another type fails the whole list. An empty list is valid, but a
  // single text in place of a list is not.
  Result<std::vector<std::string>> strings(const Json& value, std::string_view what) const {
    if (!value.is_array()) return fail(std::string(what) + " must be a list of texts");
    std::vector<std::string> out;
    for (const auto& item : value) {
      if (!item.is_string()) return fail(std::string(what) + " must be a list of texts");
      out.push_back(item.get<std::string>());
    }
    return out;
  }

  Result<std::vector<ScopeEntry>> scope_entries(const Json& value, std::string_view where) const {
    if (!value.is_array()) return fail(std::string(where) + " must be a list of scope entries");
    std::vector<ScopeEntry> out;
    for (const auto& item : value) {
      // The size test must come before begin(), since an empty object has no first value to read.
      // It also refuses an object with both "path" and "url", so the contains() tests below speak
      // of the only key.
      const bool one_text = item.is_object() && item.size() == 1 && item.begin().value().is_string();
      const bool known_key = one_text && (item.contains("path") || item.contains("url"));
      if (!known_key)
        return fail(std::string(where) + " holds " + item.dump() +
                    "; a scope entry is {\"path\": text} or {\"url\": text}");
      out.push_back(item);
    }
    return out;
  }

  // Adds an entry under its own identifier. Only add_listed_entries passes true, and even then
  // just an entry derived from a command can be replaced.
  Status insert_entry(PermissionEntry entry, bool may_replace_rule_entry) {
    if (!is_identifier(entry.identifier))
      return fail("\"" + entry.identifier + "\" is not a permission identifier");
    // try_emplace leaves an existing entry untouched, so the old one stands until the replacement
    // is known to be permitted.
    const auto [it, inserted] = manifest_.entries.try_emplace(entry.identifier, entry);
    if (!inserted) {
      if (!may_replace_rule_entry || !rule_entries_.contains(entry.identifier))
        return fail("the entry \"" + entry.identifier + "\" is defined twice");
      // The listed entry replaces the derived one whole, with no merging of fields: an "allow-x"
      // listed with only a description no longer allows the command x. The next line takes the
      // name from the map key because entry has been moved from.
      it->second = std::move(entry);
      rule_entries_.erase(it->first);  // replaced once; a second listing is a duplicate
    }
    return success();
  }

  // "default" is reserved: that set lives in default_set, where names_permission looks for it, and
  // not in the sets map.
  Status insert_set(PermissionSet set) {
    if (!is_identifier(set.identifier) || set.identifier == "default")
      return fail("\"" + set.identifier + "\" cannot name a permission set");
    if (manifest_.entries.contains(set.identifier))
      return fail("\"" + set.identifier + "\" names both an entry and a set");
    // Copied first, because the map key and the failure message need the name after the set has
    // been moved.
    const std::string identifier = set.identifier;
    if (!manifest_.sets.try_emplace(identifier, std::move(set)).second)
      return fail("the set \"" + identifier + "\" is defined twice");
    return success();
  }

  // Every command c gives "allow-c" (allowing c) and "deny-c" (denying c).
  Status add_rule_entries() {
    const auto it = data_.find("commands");
    if (it == data_.end()) return success();
    auto names = strings(*it, "\"commands\"");
    if (!names) return names.failure();
    for (const auto& command : *names) {
      if (!is_command_name(command)) return fail("\"" + command + "\" is not a command name");
      if (!commands_.insert(command).second) return fail("the command \"" + command + "\" is listed twice");
      // Only the identifier gets hyphens; the command keeps its own spelling. "set_title" gives
      // the entry "allow-set-title" with allowed_commands {"set_title"}.
      PermissionEntry allow{.identifier = "allow-" + command_identifier(command),
                            .allowed_commands = {command}};
      PermissionEntry deny{.identifier = "deny-" + command_identifier(command), .denied_commands = {command}};
      // Both names are remembered so that add_listed_entries may later replace either one.
      rule_entries_.insert(allow.identifier);
      rule_entries_.insert(deny.identifier);
      if (auto s = insert_entry(std::move(allow), false); !s) return s;
      if (auto s = insert_entry(std::move(deny), false); !s) return s;
    }
    return success();
  }

  // Folder groups: for each group and each reach, the entry "scope-<group><reach>" allows the
  // group's variables followed by the reach's tails; then one set per group and set kind.
  Status add_folder_scopes() {
    const auto it = data_.find("folder_scopes");
    if (it == data_.end()) return success();
    const Json& spec = *it;
    if (!spec.is_object()) return fail("\"folder_scopes\" must be an object");
    if (auto s = only_keys(spec, {"reaches", "groups", "variables", "sets"}, "\"folder_scopes\""); !s) return s;

    // Both tables are filled and validated before any entry is made, since each entry combines one
    // group with one reach.
    std::map<std::string, std::vector<std::string>> reaches;  // suffix -> tails
    std::map<std::string, std::vector<std::string>> groups;   // group name -> variables
    if (!spec.contains("reaches") || !spec["reaches"].is_object())
      return fail("\"folder_scopes\" needs an object \"reaches\"");
    for (const auto& [suffix, tails] : spec["reaches"].items()) {
      // The suffix is appended directly to "scope-<group>", so it has to bring its own hyphen.
      // "-recursive" passes; "recursive" fails, and so does a lone "-", as nothing remains after
      // it.
      if (!suffix.empty() && (suffix[0] != '-' || !is_identifier(suffix.substr(1))))
        return fail("the reach \"" + suffix + "\" must be empty or \"-\" and a name");
      auto list = strings(tails, "a reach");
      if (!list) return list.failure();
      for (const auto& tail : *list) {
        if (!tail.empty() && tail != "/*" && tail != "/**")
          return fail("the reach tail \"" + tail + "\" must be empty, \"/*\" or \"/**\"");
      }
      reaches[suffix] = std::move(*list);
    }
    // Shared by "groups" and "variables", so a name used in both is refused as a duplicate.
    auto add_group = [&](std::string name, std::vector<std::string> variables) -> Status {
      for (const auto& variable : variables) {
        // A variable is "$" and at least one capital letter: "$APPDATA" passes, while "$",
        // "$APP_DATA" and "$appdata" fail. The size test also protects the access to the first
        // character.
        const bool valid = variable.size() > 1 && variable[0] == '$' &&
                           std::all_of(variable.begin() + 1, variable.end(),
                                       [](char c) { return c >= 'A' && c <= 'Z'; });
        if (!valid) return fail("\"" + variable + "\" is not a path variable");
      }
      if (!is_identifier(name) || !groups.try_emplace(name, std::move(variables)).second)
        return fail("the folder group \"" + name + "\" is defined twice or badly named");
      return success();
    };
    if (spec.contains("groups")) {
      if (!spec["groups"].is_object()) return fail("\"groups\" must be an object");
      for (const auto& [name, variables] : spec["groups"].items()) {
        auto list = strings(variables, "a folder group");
        if (!list) return list.failure();
        if (auto s = add_group(name, std::move(*list)); !s) return s;
      }
    }
    // Shorthand for groups of one variable, named after it in lower case: "$DOCUMENT" becomes the
    // group "document" holding "$DOCUMENT".
    if (spec.contains("variables")) {
      auto list = strings(spec["variables"], "\"variables\"");
      if (!list) return list.failure();
      for (const auto& variable : *list) {
        // The first character is cut off unseen; add_group gets the unchanged variable too and
        // refuses it if that character is not "$". A text too short to cut is passed on for
        // add_group to refuse.
        std::string name = variable.size() > 1 ? variable.substr(1) : variable;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (auto s = add_group(std::move(name), {variable}); !s) return s;
      }
    }

    for (const auto& [group, variables] : groups) {
      for (const auto& [suffix, tails] : reaches) {
        std::vector<ScopeEntry> patterns;
        for (const auto& variable : variables) {
          for (const auto& tail : tails) patterns.push_back(Json{{"path", variable + tail}});
        }
        // The entry carries a scope but no commands; in the sets below it is paired with another
        // entry or set.
        PermissionEntry entry{.identifier = "scope-" + group + suffix, .scope_allow = std::move(patterns)};
        if (auto s = insert_entry(std::move(entry), false); !s) return s;
      }
    }

    if (!spec.contains("sets")) return success();
    if (!spec["sets"].is_object()) return fail("\"folder_scopes\".\"sets\" must be an object");
    for (const auto& [group, variables] : groups) {
      // A kind "read" given as ["read-all", "-recursive"] makes, for the group "document", the set
      // "allow-document-read" with the members "read-all" and "scope-document-recursive".
      for (const auto& [kind, pair] : spec["sets"].items()) {
        auto members = strings(pair, "a folder set kind");
        if (!members) return members.failure();
        // The reach must be known here, which guarantees that the scope entry named below exists.
        // The first member may still be defined by a later step, so check_entries looks it up.
        if (members->size() != 2 || !reaches.contains((*members)[1]))
          return fail("the folder set kind \"" + kind + "\" must be [entry, reach]");
        PermissionSet set{.identifier = "allow-" + group + "-" + kind,
                          .members = {(*members)[0], "scope-" + group + (*members)[1]}};
        if (auto s = insert_set(std::move(set)); !s) return s;
      }
    }
    return success();
  }

  // Adds the entries written out in full, replacing derived ones of the same name. The
  // identifier's spelling is checked by insert_entry.
  Status add_listed_entries() {
    const auto it = data_.find("entries");
    if (it == data_.end()) return success();
    if (!it->is_object()) return fail("\"entries\" must be an object");
    for (const auto& [identifier, fields] : it->items()) {
      const std::string where = "the entry \"" + identifier + "\"";
      if (!fields.is_object()) return fail(where + " must be an object");
      if (auto s = only_keys(fields, {"description", "allow", "deny", "scope_allow", "scope_deny"}, where); !s)
        return s;
      PermissionEntry entry{.identifier = identifier};
      if (fields.contains("description")) {
        if (!fields["description"].is_string()) return fail(where + ": the description must be a text");
        entry.description = fields["description"].get<std::string>();
      }
      // Each pair joins a JSON field to the member it fills, so both lists go through the same
      // checks.
      for (auto [field, target] : {std::pair{"allow", &entry.allowed_commands},
                                   std::pair{"deny", &entry.denied_commands}}) {
        if (!fields.contains(field)) continue;
        auto list = strings(fields[field], where);
        if (!list) return list.failure();
        *target = std::move(*list);
      }
      // These targets are optional: without the field the scope stays unset, while an empty list
      // in the JSON gives a scope that is present but has no entries.
      for (auto [field, target] : {std::pair{"scope_allow", &entry.scope_allow},
                                   std::pair{"scope_deny", &entry.scope_deny}}) {
        if (!fields.contains(field)) continue;
        auto list = scope_entries(fields[field], where);
        if (!list) return list.failure();
        *target = std::move(*list);
      }
      if (auto s = insert_entry(std::move(entry), true); !s) return s;
    }
    return success();
  }

  // Members are not looked up yet, so a set may name another set that comes after it.
  Status add_listed_sets() {
    const auto it = data_.find("sets");
    if (it == data_.end()) return success();
    if (!it->is_object()) return fail("\"sets\" must be an object");
    for (const auto& [identifier, members] : it->items()) {
      auto list = strings(members, "the set \"" + identifier + "\"");
      if (!list) return list.failure();
      if (auto s = insert_set(PermissionSet{.identifier = identifier, .members = std::move(*list)}); !s)
        return s;
    }
    return success();
  }

  // Stored directly, because insert_set refuses the name "default". An empty list still creates a
  // default set; without the field there is none, and a reference to "<key>:default" fails in
  // build_manifest_map.
  Status add_default_set() {
    const auto it = data_.find("default");
    if (it == data_.end()) return success();
    auto list = strings(*it, "\"default\"");
    if (!list) return list.failure();
    manifest_.default_set = PermissionSet{.identifier = "default", .members = std::move(*list)};
    return success();
  }

  // Local consistency: commands name commands (or, as some plug-ins do, an entry of this
  // manifest), and set members without ":" name an entry or set here.
  Status check_entries() {
    for (const auto& [identifier, entry] : manifest_.entries) {
      // An entry with neither list passes, as folder-scope entries need.
      if (!entry.allowed_commands.empty() && !entry.denied_commands.empty())
        return fail("the entry \"" + identifier + "\" both allows and denies commands");
      for (const auto* list : {&entry.allowed_commands, &entry.denied_commands}) {
        for (const auto& command : *list) {
          if (!commands_.contains(command) && !manifest_.entries.contains(command))
            return fail("the entry \"" + identifier + "\" names the unknown command \"" + command + "\"");
        }
      }
    }
    auto check_members = [&](const PermissionSet& set) -> Status {
      for (const auto& member : set.members) {
        if (member.find(':') != std::string::npos) continue;  // checked across manifests
        if (!manifest_.entries.contains(member) && !manifest_.sets.contains(member))
          return fail("the set \"" + set.identifier + "\" names the unknown permission \"" + member + "\"");
      }
      return success();
    };
    for (const auto& [identifier, set] : manifest_.sets) {
      if (auto s = check_members(set); !s) return s;
    }
    // The default set is not in the sets map, so the loop above has not covered it.
    if (manifest_.default_set) return check_members(*manifest_.default_set);
    return success();
  }

  // Borrowed, not copied: the description must outlive the Expander.
  const Json& data_;
  std::string key_;
  PermissionManifest manifest_;
  std::set<std::string> commands_;
  // Derived entries that have not been replaced yet; insert_entry removes a name once its
  // replacement is in.
  std::set<std::string> rule_entries_;
};

// Looks up the exact manifest key, then the default set, or an entry or named set, inside it.
bool names_permission(const ManifestMap& map, const PermissionReference& reference) {
  const auto it = map.find(reference.manifest);
  if (it == map.end()) return false;
  if (reference.identifier == "default") return it->second.default_set.has_value();
  return it->second.entries.contains(reference.identifier) || it->second.sets.contains(reference.identifier);
}

}  // namespace

std::string command_identifier(std::string_view command) {
  std::string out(command);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

Result<std::pair<std::string, PermissionManifest>> expand_manifest(const Json& description) {
  return Expander(description).run();
}

Result<ManifestMap> build_manifest_map(const std::vector<Json>& descriptions) {
  ManifestMap map;
  for (const auto& description : descriptions) {
    auto expanded = expand_manifest(description);
    if (!expanded) return expanded.failure();
    // These names refer into expanded, so the moves below empty it. The duplicate test has to come
    // first, while key can still be printed.
    auto& [key, manifest] = *expanded;
    if (map.contains(key)) return Failure{"permission manifest \"" + key + "\" is defined twice"};
    map.emplace(std::move(key), std::move(manifest));
  }
  for (const auto& [key, manifest] : map) {
    // Gathers pointers to the default set and the named sets so that one loop serves both; they
    // stay valid because the map no longer changes.
    std::vector<const PermissionSet*> sets;
    if (manifest.default_set) sets.push_back(&*manifest.default_set);
    for (const auto& [identifier, set] : manifest.sets) sets.push_back(&set);
    for (const auto* set : sets) {
      for (const auto& member : set->members) {
        if (member.find(':') == std::string::npos) continue;
        // "core:app:default" is looked up as "default" in "core:app". A reference that cannot be
        // split, such as ":x", is reported like an unknown permission.
        const auto reference = split_reference(member);
        if (!reference || !names_permission(map, *reference))
          return Failure{"permission manifest \"" + key + "\": the set \"" + set->identifier +
                         "\" names the unknown permission \"" + member + "\""};
      }
    }
  }
  return map;
}

}  // namespace tessaloom
