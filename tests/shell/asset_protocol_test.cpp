// The local-file protocol: what is served, what is refused, and byte ranges.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/output_folders.hpp"
#include "shell/asset_protocol.hpp"
#include "support/temp_documents.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;

// Percent-encodes everything but letters, digits and the marks "-_.~", so a slash becomes %2F, a
// space %20, and a whole path fits into one URL segment.
std::string encode_path(const std::string& path) {
  std::string out;
  // The unsigned type matters: for a negative char isalnum is undefined, and "%02X" would format a
  // sign-extended value such as FFFFFFC3 rather than C3.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

// Returns the first value whose name matches exactly, case included. An absent header gives an
// empty string, which the range rows below use to say that no Content-Range was sent.
std::string header(const AssetResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers)
    if (key == name) return value;
  return {};
}

class AssetProtocol : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep concurrent runs apart; the removal below clears what an
    // aborted run with the same name may have left.
    root_ = fs::temp_directory_path() / ("tessaloom-asset-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    documents_ = root_ / "Documents";
    fs::create_directories(documents_ / "Tessaloom/Uploads");
    fs::create_directories(documents_ / "Tessaloom/Outputs/2026-01-02");
    // Shares its first letters with Outputs, so a scope check by plain string prefix would let
    // x.png through.
    fs::create_directories(documents_ / "Tessaloom/OutputsX");
    write(documents_ / "Tessaloom/Outputs/2026-01-02/out.png", "0123456789");
    write(documents_ / "Tessaloom/Uploads/in file.jpg", "jpeg");
    write(documents_ / "Tessaloom/Uploads/.hidden.png", "dot");
    write(documents_ / "Tessaloom/top.png", "top");
    write(documents_ / "Tessaloom/OutputsX/x.png", "x");
    write(documents_ / "elsewhere.png", "else");
    write(root_ / "secret.txt", "secret");
    // The link's own path is in scope while its target is not, so it is refused only if links are
    // resolved before the scope is checked.
    fs::create_symlink(root_ / "secret.txt", documents_ / "Tessaloom/Outputs/link.png");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

  // Sends one request against the two allowed folders. The resolver knows DOCUMENT alone and
  // points it at the temporary tree, so the real documents folder plays no part.
  AssetResponse get(const std::string& uri, std::optional<std::string_view> range = std::nullopt,
                    std::string_view method = "GET") {
    const PathVariableResolver variables = [this](std::string_view name) -> std::optional<fs::path> {
      if (name == "DOCUMENT") return documents_;
      return std::nullopt;
    };
    return serve_asset_request({uri, method, range},
                               {"$DOCUMENT/Tessaloom/Uploads/**", "$DOCUMENT/Tessaloom/Outputs/**"}, variables);
  }
  std::string url(const fs::path& path) { return "asset://localhost/" + encode_path(path.string()); }

  fs::path root_, documents_;
};

TEST_F(AssetProtocol, ServesOnlyFilesInsideTheScope) {
  const fs::path tess = documents_ / "Tessaloom";
  struct Row {
    std::string uri;
    int status;
  };
  // Outside the scope the answer is 403; inside it, a missing file or a directory gives 404. A
  // path with ".." is refused even where it leads back to a servable file. Broken escapes and an
  // encoded NUL give 400, and a query or fragment is ignored.
  const Row rows[] = {
      {url(tess / "Outputs/2026-01-02/out.png"), 200},
      {url(tess / "Uploads/in file.jpg"), 200},
      {url(tess / "Uploads/.hidden.png"), 200},
      {"asset://localhost" + (tess / "Uploads/in%20file.jpg").string(), 200},  // slashes left as they are
      {url(tess / "Outputs/2026-01-02/out.png") + "?v=2#x", 200},
      {url(tess / "top.png"), 403},
      {url(documents_ / "elsewhere.png"), 403},
      {url(tess / "OutputsX/x.png"), 403},
      {url(tess / "Outputs/link.png"), 403},
      {url(tess / "Outputs/../top.png"), 403},
      {url(tess / "Outputs/2026-01-02/../../Outputs/2026-01-02/out.png"), 403},
      {url(tess / "Outputs/missing.png"), 404},
      {url(tess / "Outputs/2026-01-02"), 404},
      {url(root_ / "secret.txt"), 403},
      {"asset://localhost/" + encode_path("relative/out.png"), 404},
      {"asset://localhost/%2Fbad%zz", 400},
      {"asset://localhost/%2Fnul%00.png", 400},
      {"asset://otherhost/" + encode_path((tess / "Outputs/2026-01-02/out.png").string()), 403},
      {"asset://localhost.evil/" + encode_path((tess / "Outputs/2026-01-02/out.png").string()), 403},
      {"tessaloom://localhost/index.html", 403},
  };
  for (const auto& row : rows) {
    const auto response = get(row.uri);
    EXPECT_EQ(response.status, row.status) << row.uri;
    // A refusal must leak neither the text of secret.txt nor its name, so an error body that
    // quoted the requested path would fail here as well.
    if (response.status != 200) {
      EXPECT_EQ(response.body.find("secret"), std::string::npos) << row.uri;
    }
  }
  const auto image = get(url(tess / "Outputs/2026-01-02/out.png"));
  EXPECT_EQ(image.body, "0123456789");
  EXPECT_EQ(image.content_type, "image/png");
  EXPECT_EQ(header(image, "Accept-Ranges"), "bytes");
  EXPECT_EQ(get(url(tess / "Uploads/in file.jpg")).content_type, "image/jpeg");
  // GET serves this very file, so the method alone causes the 405.
  EXPECT_EQ(get(url(tess / "Outputs/2026-01-02/out.png"), std::nullopt, "POST").status, 405);
}

TEST_F(AssetProtocol, ServesRememberedOutputFoldersBesideTheScope) {
  test::TempDocuments home;
  const fs::path day = home.home() / "Renders" / "2026-12-17";
  fs::create_directories(day);
  write(day / "a.png", "chosen");
  write(home.home() / "Renders" / "beside.png", "beside");
  const PathVariableResolver variables = [this](std::string_view name) -> std::optional<fs::path> {
    if (name == "DOCUMENT") return documents_;
    return std::nullopt;
  };
  // Unlike get(), this passes the remembered-folder predicate as well. A file may be served if
  // either the patterns or the predicate accept it, which the 200 for out.png confirms at the end
  // of this block.
  auto serve = [&](const fs::path& path) {
    return serve_asset_request({url(path), "GET", std::nullopt}, {"$DOCUMENT/Tessaloom/Outputs/**"}, variables,
                               &in_remembered_output_folder);
  };
  EXPECT_EQ(serve(day / "a.png").status, 403) << "not yet remembered";
  ASSERT_TRUE(remember_output_folder(day).ok());
  EXPECT_EQ(serve(day / "a.png").body, "chosen");
  // Remembering a folder opens that folder, not its parent.
  EXPECT_EQ(serve(home.home() / "Renders" / "beside.png").status, 403);
  EXPECT_EQ(serve(documents_ / "Tessaloom/Outputs/2026-01-02/out.png").status, 200);

  // A list this version cannot read is set aside, not overwritten.
  const fs::path list = *output_folders_file();
  // Valid JSON in a form the reader does not know. It must grant nothing, so the next request is
  // refused until the folder is remembered again, and the old text must survive under the
  // ".unreadable" name.
  write(list, "{\"a newer form\": true}");
  EXPECT_EQ(serve(day / "a.png").status, 403);
  ASSERT_TRUE(remember_output_folder(day).ok());
  EXPECT_EQ(serve(day / "a.png").status, 200);
  EXPECT_EQ(test::read_file(list.string() + ".unreadable"), "{\"a newer form\": true}");
}

TEST_F(AssetProtocol, AnswersSingleByteRanges) {
  const std::string uri = url(documents_ / "Tessaloom/Outputs/2026-01-02/out.png");  // 10 bytes
  struct Row {
    const char* range;
    int status;
    const char* body;
    const char* content_range;
  };
  const Row rows[] = {
      {"bytes=0-3", 206, "0123", "bytes 0-3/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=-2", 206, "89", "bytes 8-9/10"},
      {"bytes=-20", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=5-100", 206, "56789", "bytes 5-9/10"},
      {"Bytes=2-2", 206, "2", "bytes 2-2/10"},
      {"bytes=10-", 416, "", "bytes */10"},
      {"bytes=-0", 416, "", "bytes */10"},
      {"bytes=0-1,4-5", 200, "0123456789", ""},  // several ranges: the whole file
      {"bytes=5-2", 200, "0123456789", ""},
      {"items=0-1", 200, "0123456789", ""},
      {"bytes=x-1", 200, "0123456789", ""},
  };
  for (const auto& row : rows) {
    const auto response = get(uri, row.range);
    EXPECT_EQ(response.status, row.status) << row.range;
    // The body of a 416 is left open; only its status and Content-Range are pinned.
    if (row.status != 416) {
      EXPECT_EQ(response.body, row.body) << row.range;
    }
    EXPECT_EQ(header(response, "Content-Range"), row.content_range) << row.range;
  }
}

TEST_F(AssetProtocol, LongRangesAreAnsweredInParts) {
  const fs::path big = documents_ / "Tessaloom/Outputs/big.mp4";
  // The extra 100 bytes make the cap, not the end of the file, decide where the answer stops.
  // Content-Range still gives the full size, so a player can tell that more remains and ask for
  // the next part.
  write(big, std::string(kMaxAssetRangeBytes + 100, 'v'));
  const auto response = get(url(big), "bytes=0-");
  EXPECT_EQ(response.status, 206);
  EXPECT_EQ(response.body.size(), kMaxAssetRangeBytes);
  EXPECT_EQ(response.content_type, "video/mp4");
  EXPECT_EQ(header(response, "Content-Range"),
            "bytes 0-" + std::to_string(kMaxAssetRangeBytes - 1) + "/" + std::to_string(kMaxAssetRangeBytes + 100));
}

}  // namespace
}  // namespace tessaloom
