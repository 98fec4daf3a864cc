/*
 * Checks how a path asked for by the page becomes a key in a table of Brotli-compressed files, and
 * which file is served for it. PageTable compresses a few small texts into such a table; the tests
 * look keys up in it directly, then through serve_app_asset, which falls back to the page
 * document. app_asset_key is also tested alone, for the cleaning of paths. The last test runs on
 * the table the build generated and checks the sorting and the streams that the hand-made table
 * sets up for itself.
 */
#include "shell/app_scheme.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tessaloom::shell {
namespace {

std::string brotli(std::string_view data) {
  // size goes into the encoder as the room available and comes back as the length used, which is
  // why out is cut to it afterwards.
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                                    reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small page: the keys a real build has, plus a stream that does not decompress.
struct PageTable {
  std::vector<std::pair<std::string, std::string>> storage;
  std::vector<EmbeddedAsset> files;

  explicit PageTable(bool with_index = true) {
    auto add = [&](std::string key, std::string stream) { storage.emplace_back(key, stream); };
    // Leaving the page document out gives a table with nothing to fall back to.
    if (with_index) add("/index.html", brotli("<!doctype html><div id=root></div>"));
    add("/assets/index-C6.js", brotli("console.log(1)"));
    add("/assets/index-B0.css", brotli("body{}"));
    add("/models-icons/openai.svg", brotli("<svg/>"));
    add("/logo.webp", brotli("RIFF"));
    add("/docs/index.html", brotli("docs"));
    add("/about.html", brotli("about"));
    // Two kinds of bad stream: this one breaks off after five bytes, and the next is complete but
    // followed by extra bytes.
    add("/broken.js", brotli("console.log(2)").substr(0, 5));
    add("/trailing.js", brotli("x") + "junk");
    // Sorting comes before files is filled, so the table gets its keys in ascending order, as the
    // generated table must have them.
    std::sort(storage.begin(), storage.end());
    for (auto& [key, stream] : storage) files.push_back({key, stream});
  }
  EmbeddedAssetTable table() const { return {files, {}, {}}; }
};

TEST(EmbeddedAssetTable, LooksUpExactKeysAndTreatsBadStreamsAsMisses) {
  PageTable page;
  auto table = page.table();
  EXPECT_EQ(table.get("/index.html"), "<!doctype html><div id=root></div>");
  // Keys must match exactly: a different case, a missing "/" or a shortened name finds nothing.
  EXPECT_EQ(table.get("/Index.html"), std::nullopt);
  EXPECT_EQ(table.get("index.html"), std::nullopt);
  EXPECT_EQ(table.get("/index.htm"), std::nullopt);
  EXPECT_EQ(table.get("/broken.js"), std::nullopt);
  EXPECT_EQ(table.get("/trailing.js"), std::nullopt);
  EXPECT_EQ(EmbeddedAssetTable{}.get("/index.html"), std::nullopt);
}

TEST(AppScheme, ServesEveryPathWithTheSinglePageFallback) {
  PageTable page;
  auto table = page.table();
  // The path as written is not the only key tried: "/about" finds "/about.html" and "/docs" finds
  // "/docs/index.html". "/settings" has no such file and gets the page. "/broken.js" gets it too,
  // because a stream that does not decompress counts as a miss.
  struct Case {
    std::string_view path, key, type;
  } cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/settings", "/index.html", "text/html"},
      {"/canvas/abc", "/index.html", "text/html"},
      {"/assets/index-C6.js", "/assets/index-C6.js", "text/javascript"},
      {"/assets/index-C6.js/", "/assets/index-C6.js", "text/javascript"},
      {"/assets%2Findex-B0.css", "/assets/index-B0.css", "text/css"},
      {"//assets/./index-B0.css", "/assets/index-B0.css", "text/css"},
      {"/models-icons/openai.svg", "/models-icons/openai.svg", "image/svg+xml"},
      {"/models-icons/nobody.svg", "/index.html", "text/html"},
      {"/logo.webp", "/logo.webp", "image/webp"},
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/broken.js", "/index.html", "text/html"},
      {"/assets/../index.html", "/index.html", "text/html"},
      {"/%ff%2e", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto response = serve_app_asset(table, c.path);
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->key, c.key) << c.path;
    // The type follows the file served, not the path asked for, so "/models-icons/nobody.svg" is
    // answered as text/html.
    EXPECT_EQ(response->content_type, c.type) << c.path;
    EXPECT_EQ(response->body, table.get(c.key)) << c.path;
  }
  // Without "/index.html" the fallback itself is missing, and there is no response at all.
  EXPECT_FALSE(serve_app_asset(PageTable(false).table(), "/settings"));
}

TEST(AppScheme, MakesKeysLikeThePageBuildNamesFiles) {
  // Decoding keeps a "%" without two hex digits and replaces invalid UTF-8. Empty and "." segments
  // and the final "/" are dropped, but ".." stays as it is, so "/a/../b" is looked up literally.
  struct Case {
    std::string_view path, key;
  } cases[] = {
      {"/a%20b.svg", "/a b.svg"},
      {"/%E2%9C%93.svg", "/\xE2\x9C\x93.svg"},
      {"/%ff.svg", "/\xEF\xBF\xBD.svg"},
      {"/%zz/%4", "/%zz/%4"},
      {"/a/../b", "/a/../b"},
      {"/a//b/./c/", "/a/b/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(app_asset_key(c.path), c.key) << c.path;
}

}  // namespace
}  // namespace tessaloom::shell

namespace tessaloom::shell {
namespace {

// The table the build generated from the page (or the placeholder): every entry a valid
// stream under a sorted "/" key, and the page document among them.
TEST(GeneratedAssetTable, HoldsThePageAsSortedValidStreams) {
  auto table = generated_embedded_asset_table();
  // An empty table would pass the loop below without checking anything.
  ASSERT_FALSE(table.files.empty());
  for (std::size_t i = 0; i < table.files.size(); ++i) {
    const auto& entry = table.files[i];
    EXPECT_TRUE(entry.key.starts_with("/")) << entry.key;
    if (i > 0) {
      // Strictly less, so a repeated key fails as well as a misplaced one.
      EXPECT_LT(table.files[i - 1].key, entry.key);
    }
    EXPECT_TRUE(brotli_decompress(entry.brotli)) << entry.key;
  }
  auto index = table.get("/index.html");
  ASSERT_TRUE(index);
  EXPECT_NE(index->find("id=\"root\""), std::string::npos);
}

}  // namespace
}  // namespace tessaloom::shell
