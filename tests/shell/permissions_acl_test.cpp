// The list that the capability "main" resolves to (pinned by a golden file), the resolver's
// refusals, and the access check of single calls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/permissions/builtin_permissions.hpp"
#include "shell/permissions/capability.hpp"
#include "shell/permission_check.hpp"
#include "shell/permissions/access_check.hpp"
#include "shell/permissions/manifest_expansion.hpp"

namespace tessaloom {
namespace {

using ::testing::HasSubstr;

// Loads the permissions once, on first use, and shares them between tests. If loading fails, the
// test that came first reports the error and an empty value is kept, so later tests fail on their
// expectations instead of reading a missing result.
const BuiltinPermissions& builtin() {
  static const BuiltinPermissions permissions = [] {
    auto loaded = load_builtin_permissions();
    // The condition keeps error() from being called on a successful result.
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
    return loaded.ok() ? std::move(*loaded) : BuiltinPermissions{};
  }();
  return permissions;
}

// Turns the list into the exact text of the golden file, so a change to wording, spacing or the
// header line here needs the same change there. Lines follow the iteration order of the
// containers.
std::string render(const AccessControlList& list) {
  std::ostringstream out;
  out << "# The list granted to window \"main\": key, then how many grants it holds.\n";
  for (const auto& [key, grants] : list.allowed_commands) out << key << ' ' << grants.size() << '\n';
  for (const auto& [plugin, scope] : list.global_scopes) {
    out << "scope " << plugin << " allow";
    for (const auto& entry : scope.allow) out << ' ' << entry.dump();
    // A scope without deny entries ends after its allow part, with no trailing "deny".
    if (!scope.deny.empty()) {
      out << " deny";
      for (const auto& entry : scope.deny) out << ' ' << entry.dump();
    }
    out << '\n';
  }
  return out.str();
}

TEST(ResolvedAccessList, MatchesTheGoldenList) {
  std::ifstream golden(TESSALOOM_SOURCE_DIR "/tests/shell/permissions_resolved_acl.golden");
  // Stops here so that a file that cannot be opened is not mistaken for a wrong list.
  ASSERT_TRUE(golden) << "golden file missing";
  std::stringstream expected;
  expected << golden.rdbuf();

  const AccessControlList& list = builtin().access_control_list;
  // Line by line, so a difference shows as the one line that differs.
  std::istringstream actual_lines(render(list)), expected_lines(expected.str());
  std::string actual_line, expected_line;
  int line = 0;
  while (std::getline(expected_lines, expected_line)) {
    ++line;
    // Fatal, because once the resolved list has run out each remaining golden line would fail too;
    // a line that merely differs is reported and the comparison goes on.
    ASSERT_TRUE(std::getline(actual_lines, actual_line)) << "resolved list ends before line " << line;
    EXPECT_EQ(actual_line, expected_line) << "line " << line;
  }
  // The loop ends with the golden file, so surplus resolved lines would pass unseen without this.
  EXPECT_FALSE(std::getline(actual_lines, actual_line)) << "resolved list has more: " << actual_line;
  // The text shows only how many grants a key holds. The checks from here on cover what it leaves
  // out: no denied commands, no per-command scopes, and grants bound to the local origin and the
  // window "main".
  EXPECT_EQ(list.allowed_commands.size(), 133u);
  EXPECT_TRUE(list.denied_commands.empty());
  EXPECT_TRUE(list.command_scopes.empty());
  EXPECT_FALSE(list.app_commands_checked);
  for (const auto& [key, grants] : list.allowed_commands) {
    for (const auto& grant : grants) {
      EXPECT_EQ(grant.origin, OriginRule::local) << key;
      EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"main"}) << key;
      EXPECT_TRUE(grant.webview_patterns.empty()) << key;
      EXPECT_FALSE(grant.scope_number.has_value()) << key;
    }
  }
}

// Two lists are compared: the plain one pinned by the golden file, and the granted one, which also
// holds the credentials commands. The counts agree: 133 plus these three is 136.
TEST(ResolvedAccessList, CredentialsAreGrantedBesideTheList) {
  const auto& granted = builtin().granted;
  for (const char* command : {"get", "set", "delete"}) {
    const std::string key = std::string("plugin:credentials|") + command;
    EXPECT_TRUE(granted.allowed_commands.contains(key)) << key;
    EXPECT_FALSE(builtin().access_control_list.allowed_commands.contains(key)) << key;
  }
  EXPECT_EQ(granted.allowed_commands.size(), 136u);
  EXPECT_EQ(builtin().added_manifests.size(), 1u);
}

TEST(ResolvedAccessList, ResolverRefusals) {
  // One made-up manifest holds a trap for nearly every refusal: two sets that include each other,
  // and an entry that has both commands and scopes. "allow-go" is not among its entries; it has to
  // come from the listed command "go".
  const ManifestMap manifests = *build_manifest_map({
      Json::parse(R"({"key": "p", "commands": ["go"], "entries": {"s": {"scope_allow": [{"path": "$HOME"}]},
                      "go-scoped": {"allow": ["go"], "scope_allow": [{"path": "$HOME"}]}},
                      "sets": {"loop-a": ["loop-b"], "loop-b": ["loop-a"]}, "default": ["allow-go"]})"),
  });
  // The second row names a known manifest but an unknown permission, the third an unknown
  // manifest, and the two have different messages. The last row attaches a scope to a permission
  // that grants a command.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"identifier": "c", "windows": ["main"], "local": true, "permissions": ["p:loop-a"]})",
       "contains itself"},
      {R"({"identifier": "c", "windows": ["main"], "local": true, "permissions": ["p:nothing"]})",
       "no permission \"p:nothing\""},
      {R"({"identifier": "c", "windows": ["main"], "local": true, "permissions": ["q:default"]})",
       "no permission manifest"},
      {R"({"identifier": "c", "windows": ["main"], "local": true, "permissions": ["p:go-scoped"]})",
       "joins commands with scopes"},
      {R"({"identifier": "c", "windows": ["main"], "local": true,
           "permissions": [{"identifier": "p:allow-go", "allow": [{"path": "/"}]}]})",
       "would bind commands"},
  };
  for (const auto& [text, expected] : cases) {
    auto capability = parse_capability(Json::parse(text));
    // The capability must parse, so that the failure asserted below can only come from the
    // resolver.
    ASSERT_TRUE(capability.ok()) << capability.error();
    const auto resolved = resolve_capability(manifests, *capability);
    ASSERT_FALSE(resolved.ok()) << text;
    EXPECT_THAT(resolved.error(), HasSubstr(expected)) << text;
  }
  // These fail earlier, while parsing: the first lacks "local", the second "windows", and the
  // third carries a "remote" member.
  for (const char* text : {R"({"identifier": "c", "windows": ["main"], "permissions": []})",
                           R"({"identifier": "c", "local": true, "permissions": []})",
                           R"({"identifier": "c", "windows": ["main"], "local": true, "remote": {}, "permissions": []})"}) {
    EXPECT_FALSE(parse_capability(Json::parse(text)).ok()) << text;
  }
}

TEST(PermissionCheck, ChecksKeyWindowAndOrigin) {
  // Built once and used for the whole table; no row may depend on the one before it.
  auto authority = shell::build_command_authority();
  ASSERT_TRUE(authority.ok()) << authority.error();
  struct Row {
    const char* key;
    const char* window;
    const char* origin;
    std::size_t allow_scopes;  // the scope entries handed to the plug-in
    // Defaults to true, so only the refused rows spell it out.
    bool allowed = true;
  };
  const char* app = "tessaloom://localhost";
  // Keys match as whole strings: a capital letter, a trailing space or the missing "internal_"
  // prefix is enough for a refusal. A path after the origin is accepted, but a port, a user part,
  // a longer host or another scheme is not.
  const Row rows[] = {
      {"plugin:app|version", "main", app, 0},
      {"plugin:fs|read_file", "main", app, 5},
      {"plugin:opener|open_url", "main", app, 4},
      {"plugin:sql|select", "main", app, 0},
      {"plugin:fs|remove", "main", app, 5},
      {"plugin:sql|execute", "main", app, 0},
      {"plugin:process|exit", "main", app, 0},
      {"plugin:updater|install", "main", app, 0},
      {"plugin:fs|scope-app-index", "main", app, 5},
      {"plugin:webview|webview_size", "main", app, 0},
      {"plugin:window|internal_toggle_maximize", "main", app, 0},
      {"plugin:credentials|get", "main", app, 0},
      {"plugin:app|version", "main", "tessaloom://localhost/index.html", 0},
      {"plugin:fs|size", "main", app, 0, false},
      {"plugin:opener|open_path", "main", app, 0, false},
      {"plugin:window|set_title", "main", app, 0, false},
      {"plugin:window|toggle_maximize", "main", app, 0, false},
      {"plugin:webview|create_webview_window", "main", app, 0, false},
      {"plugin:App|version", "main", app, 0, false},
      {"plugin:app|version ", "main", app, 0, false},
      {"plugin:nothing|at_all", "main", app, 0, false},
      {"plugin:app|version", "other", app, 0, false},
      {"plugin:app|version", "main", "https://example.com", 0, false},
      {"plugin:app|version", "main", "asset://localhost", 0, false},
      {"plugin:app|version", "main", "tessaloom://localhost.example", 0, false},
      {"plugin:app|version", "main", "tessaloom://localhost:8080", 0, false},
      {"plugin:app|version", "main", "tessaloom://user@localhost", 0, false},
      {"plugin:app|version", "main", "", 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.key) + " from " + row.origin + " in " + row.window);
    const auto key = shell::parse_plugin_key(row.key);
    // Refused keys are well-formed too, so their refusal comes from the check and not from the
    // parser.
    ASSERT_TRUE(key);
    // The first star opens the result, the second the pointer it holds.
    const auto scopes = shell::check_plugin_command(**authority, {*key, row.window, row.origin});
    if (!row.allowed) {
      ASSERT_FALSE(scopes.ok());
      // Wrong key, wrong window and wrong origin give the same text, which names only the command.
      EXPECT_EQ(scopes.error(), "Command " + std::string(row.key) + " not allowed by ACL");
    } else {
      ASSERT_TRUE(scopes.ok()) << scopes.error();
      EXPECT_EQ(scopes->allow.size(), row.allow_scopes);
      EXPECT_TRUE(scopes->deny.empty());
    }
  }
}

TEST(PermissionCheck, GrantsMatchWindowPatternsAndDeniedGrantsWin) {
  AccessControlList list;
  // The origin rule is left at its default, which the calls from the app's own origin below
  // satisfy.
  const ResolvedCommand grant{.window_patterns = {"main"}};
  list.allowed_commands["plugin:p|go"] = {grant};
  // The same grant stands on both lists, so "go" is refused only because denial outranks
  // permission.
  list.denied_commands["plugin:p|go"] = {grant};
  list.allowed_commands["plugin:p|stay"] = {ResolvedCommand{.window_patterns = {"ma*"}}};
  // Has no window pattern at all: a matching webview label suffices, just as "stay" passes on its
  // window "mainly" with the unrelated webview "x". With "main" as both labels nothing matches
  // "inner", so the last call is refused.
  list.allowed_commands["plugin:p|view"] = {ResolvedCommand{.webview_patterns = {"inner"}}};
  EXPECT_FALSE(retained_grants(list, "plugin:p|go", {"tessaloom://localhost", "main", "main"}).ok());
  EXPECT_TRUE(retained_grants(list, "plugin:p|stay", {"tessaloom://localhost", "mainly", "x"}).ok());
  EXPECT_TRUE(retained_grants(list, "plugin:p|view", {"tessaloom://localhost", "main", "inner"}).ok());
  EXPECT_FALSE(retained_grants(list, "plugin:p|view", {"tessaloom://localhost", "main", "main"}).ok());
}

}  // namespace
}  // namespace tessaloom
