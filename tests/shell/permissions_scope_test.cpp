// Scope matchers: path patterns over canonical paths, and the opener's URL patterns.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/permissions/glob.hpp"
#include "shell/permissions/path_scope.hpp"
#include "shell/permissions/url_scope.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;

// The folder is captured by value, so the resolver can outlive the argument. HOME is derived as
// its parent: for /nonexistent/u/Documents that is /nonexistent/u.
PathVariableResolver fixed_folders(fs::path documents) {
  return [documents](std::string_view name) -> std::optional<fs::path> {
    if (name == "DOCUMENT") return documents;
    if (name == "HOME") return documents.parent_path();
    return std::nullopt;  // every other variable is unresolved here
  };
}

TEST(PathPattern, Table) {
  const auto folders = fixed_folders("/nonexistent/u/Documents");
  struct Row {
    const char* pattern;
    const char* path;
    bool matches;
    // Off unless a row sets it, which is also what the later calls without options rely on for the
    // plain matching.
    bool literal_dot = false;
  };
  const Row rows[] = {
      {"$DOCUMENT", "/nonexistent/u/Documents", true},
      {"$DOCUMENT", "/nonexistent/u/Documents/a", false},
      {"$DOCUMENT/*", "/nonexistent/u/Documents/a", true},
      {"$DOCUMENT/*", "/nonexistent/u/Documents/a/b", false},
      {"$DOCUMENT/*", "/nonexistent/u/Documents", false},
      {"$DOCUMENT/**", "/nonexistent/u/Documents/a/b/c.png", true},
      {"$DOCUMENT/**", "/nonexistent/u/Documents", false},
      {"$DOCUMENT/**", "/nonexistent/u/DocumentsX/a", false},
      {"$DOCUMENT/**", "/nonexistent/u/Documents/.hidden", true},
      {"$DOCUMENT/**", "/nonexistent/u/Documents/.git/config", true},
      {"$DOCUMENT/*", "/nonexistent/u/Documents/.hidden", true},
      {"$DOCUMENT/**", "/nonexistent/u/Documents/.hidden", false, true},
      {"$DOCUMENT/*", "/nonexistent/u/Documents/.hidden", false, true},
      {"$DOCUMENT/.*", "/nonexistent/u/Documents/.hidden", true, true},
      {"$DOCUMENT/Tessaloom/Outputs/**", "/nonexistent/u/Documents/Tessaloom/Outputs/2026-01-02/a.png", true},
      {"$DOCUMENT/Tessaloom/Outputs/**", "/nonexistent/u/Documents/Tessaloom/OutputsX/a.png", false},
      {"$DOCUMENT/Tessaloom/Outputs/**", "/nonexistent/u/Documents/Tessaloom/a.png", false},
      {"$DOCUMENT/Tessaloom/Outputs/**", "/nonexistent/u/Documents/Tessaloom/Outputs", false},
      {"$DOCUMENT/**/*.png", "/nonexistent/u/Documents/a.png", true},
      {"$DOCUMENT/**/*.png", "/nonexistent/u/Documents/x/y/a.png", true},
      {"$DOCUMENT/**/*.png", "/nonexistent/u/Documents/x/y/a.jpg", false},
      {"$DOCUMENT/a?c", "/nonexistent/u/Documents/abc", true},
      {"$HOME/**", "/nonexistent/u/Documents/a", true},
      {"$APPDATA/**", "/nonexistent/u/Documents/a", false},  // unresolved: matches nothing
      {"$UNKNOWN/**", "/nonexistent/u/Documents/a", false},
      {"$DOCUMENT/", "/nonexistent/u/Documents", false},
      {"$DOCUMENT/../**", "/nonexistent/u/x", false},
      {"/nonexistent/u/**", "/nonexistent/u/Documents/a", true},
      {"relative/**", "/relative/a", false},
      {"$DOCUMENT/**", "relative/a", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(path_pattern_matches(row.pattern, row.path, folders, {.require_literal_leading_dot = row.literal_dot}),
              row.matches)
        << row.pattern << " vs " << row.path << (row.literal_dot ? " (literal dot)" : "");
  }
}

// Wildcards count in the pattern's own text but not in the folder a variable stands for. If the
// star in "my*docs" were expanded, the rule would also open my-other-docs.
TEST(PathPattern, FolderNamesAreLiteral) {
  const auto folders = fixed_folders("/nonexistent/my*docs");
  EXPECT_TRUE(path_pattern_matches("$DOCUMENT/**", "/nonexistent/my*docs/a", folders));
  EXPECT_FALSE(path_pattern_matches("$DOCUMENT/**", "/nonexistent/my-other-docs/a", folders));
}

// Builds a small tree with links for each test, because these rules depend on what the file system
// resolves and cannot be shown with made-up paths.
class PathScopeOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // tree. Ids are reused, so a tree left by an earlier run is removed first.
    root_ = fs::temp_directory_path() / ("tessaloom-scope-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    real_documents_ = root_ / "real-documents";
    fs::create_directories(real_documents_ / "Tessaloom/Outputs");
    fs::create_directories(real_documents_ / "Tessaloom/OutputsX");
    fs::create_directories(root_ / "outside");
    // The Documents folder itself is a link, as it often is.
    fs::create_directory_symlink(real_documents_, root_ / "Documents");
    write(real_documents_ / "Tessaloom/Outputs/a.png");
    write(real_documents_ / "Tessaloom/OutputsX/b.png");
    write(real_documents_ / "Tessaloom/c.png");
    write(root_ / "outside/secret.txt");
    // Both links lie inside the allowed folder but lead outside it. A match on the path as written
    // would let them through.
    fs::create_symlink(root_ / "outside/secret.txt", real_documents_ / "Tessaloom/Outputs/link.png");
    fs::create_directory_symlink(root_ / "outside", real_documents_ / "Tessaloom/Outputs/dir-link");
    // The variable resolves to the linked Documents folder, while a canonical path runs through
    // real-documents. The two meet only when the variable's folder is resolved as well.
    scope_.allow = {Json{{"path", "$DOCUMENT/Tessaloom/Outputs/**"}}};
  }
  // remove_all deletes a link itself and does not follow it, so each target goes once, as part of
  // the tree.
  void TearDown() override { fs::remove_all(root_); }

  static void write(const fs::path& path) { std::ofstream(path) << "x"; }

  // A path that cannot be made canonical counts as not allowed. The check on ok() comes first
  // because the next operand dereferences the result.
  bool allows(const fs::path& path) {
    auto canonical = canonical_existing_path(path);
    return canonical.ok() && path_scope_allows(scope_, *canonical, fixed_folders(root_ / "Documents"));
  }

  fs::path root_, real_documents_;
  Scope scope_;
};

TEST_F(PathScopeOnDisk, CanonicalPathsDecide) {
  const fs::path docs = root_ / "Documents";
  EXPECT_TRUE(allows(docs / "Tessaloom/Outputs/a.png"));
  EXPECT_TRUE(allows(real_documents_ / "Tessaloom/Outputs/a.png"));
  EXPECT_TRUE(allows(docs / "Tessaloom/c.png/../Outputs/a.png") == false);  // a file is no folder
  // OutputsX is a real folder, so the step back up resolves and the path ends inside the scope.
  // What counts is where a path ends, not the folders it passes through.
  EXPECT_TRUE(allows(docs / "Tessaloom/OutputsX/../Outputs/a.png"));
  EXPECT_FALSE(allows(docs / "Tessaloom/Outputs/../c.png"));
  // Three steps up from Outputs pass Tessaloom and real-documents and arrive at the root, so this
  // names an existing file. It is refused for lying outside the scope, not for being missing.
  EXPECT_FALSE(allows(docs / "Tessaloom/Outputs/../../../outside/secret.txt"));
  EXPECT_FALSE(allows(docs / "Tessaloom/OutputsX/b.png"));
  EXPECT_FALSE(allows(docs / "Tessaloom/Outputs/link.png"));
  EXPECT_FALSE(allows(docs / "Tessaloom/Outputs/dir-link/secret.txt"));
  EXPECT_FALSE(allows(docs / "Tessaloom/Outputs/missing.png"));
  EXPECT_FALSE(canonical_existing_path("Tessaloom/Outputs/a.png").ok());
}

TEST_F(PathScopeOnDisk, DenyEntriesWin) {
  // The allow entry from SetUp still matches a.png, so the refusal shows that a matching deny
  // entry outweighs it.
  scope_.deny = {Json{{"path", "$DOCUMENT/**/a.png"}}};
  EXPECT_FALSE(allows(root_ / "Documents/Tessaloom/Outputs/a.png"));
  scope_.deny = {Json{{"url", "*"}}};  // entries of another kind are ignored
  EXPECT_TRUE(allows(root_ / "Documents/Tessaloom/Outputs/a.png"));
}

TEST(Glob, Table) {
  struct Row {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // Here a star crosses slashes and may match nothing, unlike in path patterns. "*a*b" needs the
  // text to end in b: "xaxxb" fits, while "xaxxbc" leaves a c over. Letter case counts.
  const Row rows[] = {
      {"main", "main", true},        {"main", "main2", false},      {"main", "Main", false},
      {"ma*", "main", true},         {"*", "", true},               {"m?in", "main", true},
      {"*a*b", "xaxxb", true},       {"*a*b", "xaxxbc", false},     {"a**b", "ab", true},
      {"https://*", "https://x/y?z", true},
  };
  for (const auto& row : rows) EXPECT_EQ(glob_matches(row.pattern, row.text), row.matches) << row.pattern << " " << row.text;
}

TEST(UrlScope, OpenerPatterns) {
  Scope scope;
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) scope.allow.push_back(Json{{"url", pattern}});
  struct Row {
    const char* url;
    bool allowed;
  };
  // The scheme must match as written, with its slashes and in lower case, and nothing may come
  // before it. The URL with a line break starts like an allowed one and is still refused.
  const Row rows[] = {
      {"https://example.com/a?b#c", true},
      {"http://127.0.0.1:8080/", true},
      {"mailto:someone@example.com", true},
      {"tel:+4912345", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"HTTPS://example.com/", false},
      {"ftp://example.com/", false},
      {"https:example.com", false},
      {" https://example.com/", false},
      {"https://example.com/\nx", false},
      {"", false},
      {"smb://host/share", false},
  };
  for (const auto& row : rows) EXPECT_EQ(url_scope_allows(scope, row.url), row.allowed) << row.url;
  scope.deny.push_back(Json{{"url", "http://*"}});
  EXPECT_FALSE(url_scope_allows(scope, "http://example.com/"));
  EXPECT_TRUE(url_scope_allows(scope, "https://example.com/"));
}

}  // namespace
}  // namespace tessaloom
