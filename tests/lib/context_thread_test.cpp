/*
 * Checks the context that build_context_on_thread returns, from the asset table passed in to the
 * identity, window and plugin settings it carries, and separately which version texts the shell's
 * parser accepts.
 */
#include "lib/context_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

namespace tessaloom {
namespace {

TEST(ContextThread, BuildsTheContextOnItsOwnThreadAndKeepsTheAssetTable) {
  // Static storage keeps the table alive for the whole run, as the context only points at it.
  static constexpr shell::EmbeddedAsset files[] = {{"/index.html", "x"}};
  auto built = build_context_on_thread({files, {}, {}});
  // Stops the test here on any other alternative, where std::get would throw.
  ASSERT_TRUE(std::holds_alternative<shell::AppContext>(built));
  const auto& context = std::get<shell::AppContext>(built);
  ASSERT_TRUE(context.assets);
  EXPECT_EQ(context.assets->files.data(), files) << "the table is referred to, not copied";
  EXPECT_EQ(shell::to_string(context.identity.version), "0.1.3");
  ASSERT_EQ(context.config.windows.size(), 1u);
  const auto& window = context.config.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Tessaloom");
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.min_height, 600);
  EXPECT_EQ(context.config.plugins.at("sql"), (Json{{"preload", {"sqlite:tessaloom.db"}}}));
  EXPECT_TRUE(context.authority);
}

TEST(SemanticVersion, ParsesReleaseTextsAndRefusesOthers) {
  struct Case {
    std::string_view text;
    bool ok;
  } cases[] = {{"0.1.3", true},  {"10.20.30-rc.1+b5", true}, {"0.1", false},   {"0.1.3.4", false},
               {"01.1.3", false}, {"0.1.x", false},          {"", false},      {"0..3", false}};
  for (const auto& c : cases) {
    auto version = shell::parse_semantic_version(c.text);
    EXPECT_EQ(version.ok(), c.ok) << c.text;
    // Accepted texts must print back exactly, suffixes such as "-rc.1+b5" included. Refused ones
    // have no version to print.
    if (version) {
      EXPECT_EQ(shell::to_string(*version), c.text);
    }
  }
}

}  // namespace
}  // namespace tessaloom
