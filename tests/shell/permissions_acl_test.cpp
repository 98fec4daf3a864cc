// The list that the capability "main" resolves to (pinned by a golden file), the resolver's
// refusals, and the access check of single calls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/permissions/builtin_permissions.hpp"
#include "shell/permissions/capability.hpp"
#include "shell/permissions/command_authority.hpp"
#include "shell/permissions/manifest_expansion.hpp"

namespace tessaloom {
namespace {

using ::testing::HasSubstr;

const BuiltinPermissions& builtin() {
  static const BuiltinPermissions permissions = [] {
    auto loaded = load_builtin_permissions();
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
    return loaded.ok() ? std::move(*loaded) : BuiltinPermissions{};
  }();
  return permissions;
}

std::string render(const AccessControlList& list) {
  std::ostringstream out;
  out << "# The list granted to window \"main\": key, then how many grants it holds.\n";
  for (const auto& [key, grants] : list.allowed_commands) out << key << ' ' << grants.size() << '\n';
  for (const auto& [plugin, scope] : list.global_scopes) {
    out << "scope " << plugin << " allow";
    for (const auto& entry : scope.allow) out << ' ' << entry.dump();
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
    ASSERT_TRUE(std::getline(actual_lines, actual_line)) << "resolved list ends before line " << line;
    EXPECT_EQ(actual_line, expected_line) << "line " << line;
  }
  EXPECT_FALSE(std::getline(actual_lines, actual_line)) << "resolved list has more: " << actual_line;
  EXPECT_EQ(list.allowed_commands.size(), 131u);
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

TEST(ResolvedAccessList, CredentialsAreGrantedBesideTheList) {
  const auto& granted = builtin().granted;
  for (const char* command : {"get", "set", "delete"}) {
    const std::string key = std::string("plugin:credentials|") + command;
    EXPECT_TRUE(granted.allowed_commands.contains(key)) << key;
    EXPECT_FALSE(builtin().access_control_list.allowed_commands.contains(key)) << key;
  }
  EXPECT_EQ(granted.allowed_commands.size(), 134u);
  EXPECT_EQ(builtin().added_manifests.size(), 1u);
}

TEST(ResolvedAccessList, ResolverRefusals) {
  const ManifestMap manifests = *build_manifest_map({
      Json::parse(R"({"key": "p", "commands": ["go"], "entries": {"s": {"scope_allow": [{"path": "$HOME"}]},
                      "go-scoped": {"allow": ["go"], "scope_allow": [{"path": "$HOME"}]}},
                      "sets": {"loop-a": ["loop-b"], "loop-b": ["loop-a"]}, "default": ["allow-go"]})"),
  });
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
    ASSERT_TRUE(capability.ok()) << capability.error();
    const auto resolved = resolve_capability(manifests, *capability);
    ASSERT_FALSE(resolved.ok()) << text;
    EXPECT_THAT(resolved.error(), HasSubstr(expected)) << text;
  }
  for (const char* text : {R"({"identifier": "c", "windows": ["main"], "permissions": []})",
                           R"({"identifier": "c", "local": true, "permissions": []})",
                           R"({"identifier": "c", "windows": ["main"], "local": true, "remote": {}, "permissions": []})"}) {
    EXPECT_FALSE(parse_capability(Json::parse(text)).ok()) << text;
  }
}

TEST(CommandAuthority, ChecksKeyWindowAndOrigin) {
  const CommandAuthority authority(builtin().granted);
  const CallSource main{"tessaloom://localhost/index.html", "main", "main"};
  struct Row {
    const char* key;
    CallSource source;
    std::size_t grants;  // 0: refused
  };
  const Row rows[] = {
      {"plugin:app|version", main, 1},
      {"plugin:fs|read_file", main, 2},
      {"plugin:sql|select", main, 2},
      {"plugin:fs|remove", main, 1},
      {"plugin:sql|execute", main, 1},
      {"plugin:process|exit", main, 1},
      {"plugin:updater|install", main, 1},
      {"plugin:fs|scope-app-index", main, 1},
      {"plugin:webview|webview_size", main, 1},
      {"plugin:window|internal_toggle_maximize", main, 1},
      {"plugin:credentials|get", main, 1},
      {"plugin:fs|size", main, 0},
      {"plugin:opener|open_path", main, 0},
      {"plugin:window|set_title", main, 0},
      {"plugin:window|toggle_maximize", main, 0},
      {"plugin:webview|create_webview_window", main, 0},
      {"plugin:App|version", main, 0},
      {"plugin:app|version ", main, 0},
      {"plugin:app|version", {"tessaloom://localhost", "other", "other"}, 0},
      {"plugin:app|version", {"tessaloom://localhost/", "main", "main"}, 1},
      {"plugin:app|version", {"https://example.com/", "main", "main"}, 0},
      {"plugin:app|version", {"asset://localhost/%2Fhome%2Fu%2Fx.html", "main", "main"}, 0},
      {"plugin:app|version", {"tessaloom://localhost.example/", "main", "main"}, 0},
      {"plugin:app|version", {"tessaloom://localhost:8080/", "main", "main"}, 0},
      {"plugin:app|version", {"tessaloom://user@localhost/", "main", "main"}, 0},
      {"plugin:app|version", {"", "main", "main"}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.key) + " from " + row.source.page_url + " in " + row.source.window_label);
    const auto decision = authority.check(row.key, row.source);
    if (row.grants == 0) {
      ASSERT_FALSE(decision.ok());
      EXPECT_EQ(decision.error(), "Command " + std::string(row.key) + " not allowed by ACL");
    } else {
      ASSERT_TRUE(decision.ok()) << decision.error();
      EXPECT_EQ(decision->size(), row.grants);
    }
  }
}

TEST(CommandAuthority, DeniedGrantsWinAndGlobalScopesAreReachable) {
  AccessControlList list;
  const ResolvedCommand grant{.window_patterns = {"main"}};
  list.allowed_commands["plugin:p|go"] = {grant};
  list.denied_commands["plugin:p|go"] = {grant};
  list.allowed_commands["plugin:p|stay"] = {ResolvedCommand{.window_patterns = {"ma*"}}};
  const CommandAuthority authority(std::move(list));
  const CallSource main{"tessaloom://localhost/", "main", "main"};
  EXPECT_FALSE(authority.check("plugin:p|go", main).ok());
  EXPECT_TRUE(authority.check("plugin:p|stay", main).ok());
  EXPECT_TRUE(authority.global_scope("nothing").allow.empty());

  const CommandAuthority builtin_authority(builtin().granted);
  EXPECT_EQ(builtin_authority.global_scope("opener").allow.size(), 4u);
  EXPECT_EQ(builtin_authority.global_scope("fs").allow.size(), 5u);
}

}  // namespace
}  // namespace tessaloom
