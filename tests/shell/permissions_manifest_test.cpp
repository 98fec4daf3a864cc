// The sixteen manifests as expanded from config/permissions: order, counts, the entries that
// differ from the naming rule, the generated folder scopes and sets, and the default sets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/permissions/builtin_permissions.hpp"
#include "shell/permissions/manifest_expansion.hpp"

namespace tessaloom {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The lambda runs on the first call, and its map then serves every later test in the process. A
// failed load is reported in the test that happens to call first; the empty map kept in its place
// makes each later lookup through manifest() throw.
const ManifestMap& manifests() {
  static const ManifestMap map = [] {
    auto loaded = load_builtin_permissions();
    // The conditional reads error() on a failed load alone, since the streamed text is an ordinary
    // expression and a loaded result has no error to give.
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
    return loaded.ok() ? loaded->manifests : ManifestMap{};
  }();
  return map;
}

// at() throws for an unknown key, which the test framework reports as a failure of the running
// test. The reference stays valid because the map behind it is static.
const PermissionManifest& manifest(const std::string& key) { return manifests().at(key); }

// Takes any map, so the same helper serves manifests, entries and sets. Keys come out in the map's
// own iteration order, unsorted here, which is what lets the order tests see how the map sorts.
std::vector<std::string> keys_of(const auto& map) {
  std::vector<std::string> out;
  for (const auto& [key, value] : map) out.push_back(key);
  return out;
}

// Turns each scope entry into its compact JSON text, so that tables can hold plain strings. An
// absent list and an empty one both give an empty vector; a caller that cares about the difference
// has to look at the optional itself.
std::vector<std::string> paths_of(const std::optional<std::vector<ScopeEntry>>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries.value_or(std::vector<ScopeEntry>{})) out.push_back(entry.dump());
  return out;
}

TEST(PermissionManifests, KeysInByteOrder) {
  // A name that is a prefix of another sorts first, so "core" stands before "core:app".
  // ElementsAre also fixes the number of keys, so a seventeenth manifest fails here until it is
  // listed.
  EXPECT_THAT(keys_of(manifests()),
              ElementsAre("core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                          "core:resources", "core:tray", "core:webview", "core:window", "dialog", "fs", "opener",
                          "process", "sql", "updater"));
}

TEST(PermissionManifests, CountsPerManifest) {
  struct Row {
    const char* key;
    std::size_t entries, sets, default_members;
  };
  // A command yields an allow- and a deny- entry, so the fourteen commands of core:app make 28
  // entries. The "core" manifest has no entries of its own, just a default set of nine members.
  // The fs row is the one with sets beside its default.
  const Row rows[] = {{"core", 0, 0, 9},          {"core:app", 28, 0, 7},      {"core:event", 8, 0, 4},
                      {"core:image", 10, 0, 5},   {"core:menu", 44, 0, 22},    {"core:path", 16, 0, 8},
                      {"core:resources", 2, 0, 1}, {"core:tray", 22, 0, 11},   {"core:webview", 36, 0, 4},
                      {"core:window", 152, 0, 26}, {"dialog", 10, 0, 5},       {"fs", 136, 151, 3},
                      {"opener", 7, 0, 3},        {"process", 4, 0, 2},        {"sql", 8, 0, 3},
                      {"updater", 10, 0, 5}};
  std::size_t total_entries = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    const auto& m = manifest(row.key);
    EXPECT_EQ(m.entries.size(), row.entries);
    EXPECT_EQ(m.sets.size(), row.sets);
    // An assertion that ends the test, because the next lines dereference the optional. It leaves
    // the remaining rows and the total unchecked as well.
    ASSERT_TRUE(m.default_set.has_value());
    EXPECT_EQ(m.default_set->identifier, "default");
    EXPECT_EQ(m.default_set->description, "");
    EXPECT_EQ(m.default_set->members.size(), row.default_members);
    EXPECT_FALSE(m.scope_description.has_value());
    // The default set is held in its own field. Finding it among the named sets too would give one
    // identifier two places to be looked up.
    EXPECT_FALSE(m.sets.contains("default"));
    total_entries += m.entries.size();
    for (const auto& [identifier, entry] : m.entries) {
      // The map key and the identifier inside the entry are stored separately, so they are
      // compared to keep a lookup and the entry it returns in agreement.
      EXPECT_EQ(entry.identifier, identifier);
      EXPECT_FALSE(entry.description.has_value());
      EXPECT_FALSE(entry.scope_deny.has_value());
      // An entry may allow or deny commands but not both. Both lists may be empty, as they are for
      // entries that carry just a scope.
      EXPECT_TRUE(entry.allowed_commands.empty() || entry.denied_commands.empty());
    }
  }
  // The sum of the entries column: 28 + 8 + 10 + 44 + 16 + 2 + 22 + 36 + 152 for the core
  // manifests that have any makes 318, and 10 + 136 + 7 + 4 + 8 + 10 for the others makes 175.
  EXPECT_EQ(total_entries, 493u);
}

// Covers both kinds of entry: those that follow from a command's name, and those the data spells
// out or extends. Each row states the full content, so an extra command or scope fails as much as
// a missing one.
TEST(PermissionManifests, EntriesThatTheRuleAndTheDataDefine) {
  struct Row {
    const char* manifest;
    const char* entry;
    std::vector<std::string> allowed, denied, scope;
  };
  // By the rule emit_to becomes allow-emit-to: underscores turn to dashes in the identifier, while
  // the command list keeps the original spelling. The fs rows depart from it. allow-write-file
  // also brings open and write, yet deny-write-file names write_file alone, so denying it leaves
  // the other two commands undenied by that entry.
  const std::vector<Row> rows = {
      {"core:event", "deny-emit", {}, {"emit"}, {}},
      {"core:event", "allow-emit-to", {"emit_to"}, {}, {}},
      {"core:app", "allow-shell-version", {"shell_version"}, {}, {}},
      {"updater", "deny-download-and-install", {}, {"download_and_install"}, {}},
      {"fs", "allow-write-file", {"write_file", "open", "write"}, {}, {}},
      {"fs", "deny-write-file", {}, {"write_file"}, {}},
      {"fs", "allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"}, {}, {}},
      {"fs", "allow-read-text-file-lines-next", {"read_text_file_lines_next"}, {}, {}},
      {"fs", "create-app-specific-dirs", {"mkdir", "scope-app-index"}, {}, {}},
      {"fs", "scope", {}, {}, {}},
      {"fs", "deny-webview-data-linux", {}, {}, {}},
      {"fs", "scope-app-index", {}, {},
       {R"({"path":"$APPCONFIG"})", R"({"path":"$APPDATA"})", R"({"path":"$APPLOCALDATA"})",
        R"({"path":"$APPCACHE"})", R"({"path":"$APPLOG"})"}},
      {"fs", "scope-exe-index", {}, {}, {R"({"path":"$EXE"})"}},
      {"fs", "scope-document", {}, {}, {R"({"path":"$DOCUMENT"})", R"({"path":"$DOCUMENT/*"})"}},
      {"fs", "scope-document-recursive", {}, {}, {R"({"path":"$DOCUMENT"})", R"({"path":"$DOCUMENT/**"})"}},
      {"opener", "allow-default-urls", {}, {},
       {R"({"url":"mailto:*"})", R"({"url":"tel:*"})", R"({"url":"http://*"})", R"({"url":"https://*"})"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.manifest) + " " + row.entry);
    const auto& entries = manifest(row.manifest).entries;
    // Checked before at(), so that a missing entry fails with the row's trace and not with a bare
    // exception.
    ASSERT_TRUE(entries.contains(row.entry));
    const auto& entry = entries.at(row.entry);
    EXPECT_EQ(entry.allowed_commands, row.allowed);
    EXPECT_EQ(entry.denied_commands, row.denied);
    EXPECT_EQ(paths_of(entry.scope_allow), row.scope);
    // paths_of hides whether a list is absent or empty, so this line settles it: an entry without
    // scope rows must have no list at all.
    EXPECT_EQ(entry.scope_allow.has_value(), !row.scope.empty());
  }
  EXPECT_EQ(manifest("fs").entries.at("read-all").allowed_commands.size(), 14u);
  // "core" groups other manifests and takes over none of their entries. In the same way
  // deny-default belongs to the sets of fs, so it must be missing from its entries.
  EXPECT_FALSE(manifest("core").entries.contains("allow-version"));
  EXPECT_FALSE(manifest("fs").entries.contains("deny-default"));
}

TEST(PermissionManifests, EntryMapsAreInByteOrder) {
  // With 28 keys and "allow-" sorting before "deny-", the boundary lies between indexes 13 and 14.
  // Checking both sides of it and both ends catches a map that keeps each allow and deny pair
  // together.
  const auto app = keys_of(manifest("core:app").entries);
  EXPECT_THAT(std::vector(app.begin(), app.begin() + 2), ElementsAre("allow-app-hide", "allow-app-show"));
  EXPECT_EQ(app.back(), "deny-version");
  EXPECT_EQ(app[13], "allow-version");  // all fourteen allow- entries first
  EXPECT_EQ(app[14], "deny-app-hide");

  const auto fs = keys_of(manifest("fs").entries);
  // Returns the named key and the four that follow it, or fewer near the end of the list. This
  // pins the order around one spot without spelling out all 136 keys.
  auto after = [&](const std::string& first) {
    const auto it = std::find(fs.begin(), fs.end(), first);
    return std::vector<std::string>(it, std::min(it + 5, fs.end()));
  };
  // A dash has a lower byte value than any letter, so scope-app-index and scope-app-recursive come
  // before scope-appcache. An order that skips punctuation would mix the two folders.
  EXPECT_THAT(after("scope"),
              ElementsAre("scope", "scope-app", "scope-app-index", "scope-app-recursive", "scope-appcache"));
  EXPECT_THAT(after("deny-watch"), ElementsAre("deny-watch", "deny-webview-data-linux",
                                               "deny-webview-data-windows", "deny-write", "deny-write-file"));
  EXPECT_EQ(keys_of(manifest("opener").entries).front(), "allow-default-urls");

  // Counts the single patterns, not the entries that hold them: scope-app-index adds five,
  // scope-document two, and an entry without a scope list adds zero.
  std::size_t scope_entries = 0;
  for (const auto& [identifier, entry] : manifest("fs").entries)
    scope_entries += entry.scope_allow ? entry.scope_allow->size() : 0;
  EXPECT_EQ(scope_entries, 145u);
}

// Unlike the maps, default sets are lists and must not be sorted: dialog ends with save before
// open, and core starts with path before event.
TEST(PermissionManifests, DefaultSetsKeepTheirListedOrder) {
  // These members are full references into other manifests, each naming that manifest's default
  // set. The manifests checked below list local identifiers without a prefix.
  EXPECT_THAT(manifest("core").default_set->members,
              ElementsAre("core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                          "core:app:default", "core:image:default", "core:resources:default",
                          "core:menu:default", "core:tray:default"));
  EXPECT_THAT(manifest("dialog").default_set->members,
              ElementsAre("allow-ask", "allow-confirm", "allow-message", "allow-save", "allow-open"));
  EXPECT_THAT(manifest("opener").default_set->members,
              ElementsAre("allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"));
  EXPECT_THAT(manifest("sql").default_set->members, ElementsAre("allow-close", "allow-load", "allow-select"));
  // Members may be entries or sets: create-app-specific-dirs is an entry of fs, while deny-default
  // is one of its sets.
  EXPECT_THAT(manifest("fs").default_set->members,
              ElementsAre("create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"));
  const auto& window = manifest("core:window").default_set->members;
  EXPECT_EQ(window.front(), "allow-get-all-windows");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
  EXPECT_EQ(manifest("core:menu").default_set->members.back(), "allow-set-icon");
  EXPECT_EQ(manifest("updater").default_set->members.back(), "allow-cancel");
}

TEST(PermissionManifests, FileSystemSetsFollowTheirRule) {
  const auto& sets = manifest("fs").sets;
  const auto ids = keys_of(sets);
  EXPECT_EQ(ids.front(), "allow-app-meta");
  EXPECT_EQ(ids.back(), "deny-default");
  for (const auto& [identifier, set] : sets) {
    EXPECT_EQ(set.identifier, identifier);
    EXPECT_EQ(set.description, "");
    // Each fs set is a pair. For a folder set that is a group of commands plus the scope they
    // apply to; deny-default pairs two deny entries.
    EXPECT_EQ(set.members.size(), 2u) << identifier;
  }
  // The suffix picks both halves. "-meta" takes read-meta with the index scope, which for the
  // document folder covers less than the plain one, and "-write-recursive" takes write-all with
  // the recursive scope.
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"allow-document-meta", {"read-meta", "scope-document-index"}},
      {"allow-document-read", {"read-all", "scope-document"}},
      {"allow-document-write-recursive", {"write-all", "scope-document-recursive"}},
      {"allow-app-meta", {"read-meta", "scope-app-index"}},
      {"deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"}},
  };
  for (const auto& [identifier, members] : rows) EXPECT_EQ(sets.at(identifier).members, members) << identifier;

  // The identifier must exist and must not be the last one, because the result of find() is
  // advanced and read without a check.
  auto next_after = [&](const std::string& identifier) {
    return std::next(sets.find(identifier))->first;
  };
  // These neighbours share a prefix, where a wrong comparison would show: the dash in "allow-app-"
  // sorts before the c of "allow-appcache", and the dash in "allow-temp-" before the l of
  // "allow-template".
  EXPECT_EQ(next_after("allow-app-write-recursive"), "allow-appcache-meta");
  EXPECT_EQ(next_after("allow-temp-write-recursive"), "allow-template-meta");
  EXPECT_EQ(next_after("allow-localdata-write-recursive"), "allow-log-meta");
  // read-all is an entry that the sets refer to. Listing such a building block as a set too would
  // make its name ambiguous.
  for (const char* entry : {"read-all", "write-all", "read-files", "write-files", "read-dirs", "read-meta"})
    EXPECT_FALSE(sets.contains(entry)) << entry;
}

TEST(PermissionManifests, SplitReferenceAtTheLastColon) {
  // Manifest keys may contain a colon themselves. Splitting "core:app:default" at the first one
  // would give "core" and "app:default", which name nothing.
  const auto core_app = split_reference("core:app:default");
  ASSERT_TRUE(core_app);
  EXPECT_EQ(core_app->manifest, "core:app");
  EXPECT_EQ(core_app->identifier, "default");
  const auto fs = split_reference("fs:allow-document-read-recursive");
  ASSERT_TRUE(fs);
  EXPECT_EQ(fs->manifest, "fs");
  // Both sides of the colon must be non-empty, so a bare identifier, a missing manifest and a
  // missing identifier are all refused.
  for (const char* bad : {"default", ":default", "fs:", ""}) EXPECT_FALSE(split_reference(bad)) << bad;
  // The "core:" prefix belongs to the manifest key but not to the plug-in's name; a key without it
  // is returned as it is.
  EXPECT_EQ(plugin_name_of("core:window"), "window");
  EXPECT_EQ(plugin_name_of("fs"), "fs");
}

TEST(ManifestExpansion, RefusesMalformedDescriptions) {
  // Every text is valid JSON, so parsing succeeds and the refusal has to come from the expansion.
  // Names are checked against what the description generates: the command "a" yields allow-a and
  // deny-a, so "allow-b" is unknown and a set called "allow-a" collides with an entry.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"key": "x", "commandz": []})", "unknown field \"commandz\""},
      {R"({"commands": ["a"]})", "\"key\" must be a plug-in name"},
      {R"({"key": "x", "commands": ["a", "a"]})", "\"a\" is listed twice"},
      {R"({"key": "x", "commands": ["Bad-Name"]})", "not a command name"},
      {R"({"key": "x", "commands": ["a"], "entries": {"both": {"allow": ["a"], "deny": ["a"]}}})",
       "both allows and denies"},
      {R"({"key": "x", "commands": ["a"], "entries": {"e": {"allow": ["b"]}}})", "unknown command \"b\""},
      {R"({"key": "x", "entries": {"e": {"scope_allow": [{"file": "/"}]}}})", "a scope entry is"},
      {R"({"key": "x", "entries": {"e": {"scope_allow": [{"path": "/", "url": "x"}]}}})", "a scope entry is"},
      {R"({"key": "x", "commands": ["a"], "default": ["allow-b"]})", "unknown permission \"allow-b\""},
      {R"({"key": "x", "sets": {"s": ["nothing"]}})", "unknown permission \"nothing\""},
      {R"({"key": "x", "sets": {"default": []}})", "cannot name a permission set"},
      {R"({"key": "x", "commands": ["a"], "sets": {"allow-a": []}})", "names both an entry and a set"},
      {R"({"key": "x", "folder_scopes": {"reaches": {"": [""]}, "variables": ["HOME"]}})",
       "not a path variable"},
      {R"({"key": "x", "folder_scopes": {"reaches": {"": ["/x"]}}})", "reach tail"},
      {R"({"key": "x", "folder_scopes": {"reaches": {"": [""]}, "variables": ["$A"],
           "sets": {"k": ["read", "-missing"]}}})",
       "must be [entry, reach]"},
      {R"(["not", "an", "object"])", "must be a JSON object"},
  };
  for (const auto& [text, expected] : cases) {
    const auto result = expand_manifest(Json::parse(text));
    ASSERT_FALSE(result.ok()) << text;
    // Matching a part of the message ties the refusal to the intended cause, so a case cannot pass
    // by failing for some other reason.
    EXPECT_THAT(result.error(), HasSubstr(expected)) << text;
  }
}

TEST(ManifestExpansion, ChecksReferencesAcrossManifests) {
  // The single command gives the entries allow-go and deny-go, with just the first in the default
  // set. The group may still refer to a:deny-go, since references are checked against all
  // permissions of a manifest and not against its defaults.
  const auto a = Json::parse(R"({"key": "a", "commands": ["go"], "default": ["allow-go"]})");
  const auto group_ok = Json::parse(R"({"key": "group", "default": ["a:default", "a:deny-go"]})");
  const auto group_bad = Json::parse(R"({"key": "group", "default": ["a:default", "b:default"]})");
  EXPECT_TRUE(build_manifest_map({a, group_ok}).ok());
  const auto missing = build_manifest_map({a, group_bad});
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error(), HasSubstr("unknown permission \"b:default\""));
  // Two descriptions with the same key are refused even when they are identical; neither replaces
  // the other.
  const auto twice = build_manifest_map({a, a});
  ASSERT_FALSE(twice.ok());
  EXPECT_THAT(twice.error(), HasSubstr("defined twice"));
}

}  // namespace
}  // namespace tessaloom
