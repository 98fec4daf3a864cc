/*
 * Checks that a context built on a separate thread comes back complete, with the fixed window and
 * plug-in configuration and the caller's asset table.
 */
#include "app/context_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

namespace tessaloom {
namespace {

TEST(ContextThread, BuildsTheContextOnItsOwnThreadAndKeepsTheAssetTable) {
  // Static storage keeps the table alive while the context refers to it. Comparing its address
  // below tells a reference from a copy with equal content.
  static constexpr shell::EmbeddedAsset files[] = {{"/index.html", "x"}};
  auto built = build_context_on_thread({files, {}, {}});
  ASSERT_TRUE(std::holds_alternative<shell::AppContext>(built));
  const auto& context = std::get<shell::AppContext>(built);
  ASSERT_TRUE(context.assets);
  EXPECT_EQ(context.assets->files.data(), files) << "the table is referred to, not copied";
  EXPECT_EQ(to_string(context.identity.version), "0.1.3");
  ASSERT_EQ(context.config.windows.size(), 1u);
  const auto& window = context.config.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Tessaloom");
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.min_height, 600);
  EXPECT_EQ(context.config.plugins.at("sql"), (Json{{"preload", {"sqlite:tessaloom.db"}}}));
  EXPECT_TRUE(context.authority);
}

}  // namespace
}  // namespace tessaloom
