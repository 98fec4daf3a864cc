// save_generation_result and download_and_save_output against a scripted loopback server.

#include <gtest/gtest.h>

#include <regex>

#include "commands/folders.hpp"
#include "commands/save_generation_result.hpp"
#include "common/output_folders.hpp"
#include "commands/save_output_commands.hpp"
#include "common/platform/system.hpp"
#include "support/raw_http_server.hpp"
#include "support/temp_documents.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;
using test::list_folder;
using test::read_file;
using test::TempDocuments;
using testing::http_response;
using testing::RawHttpServer;
using testing::RawReply;
using testing::RawRequest;

// The fixture's clock is pinned to this instant, so stamps in folder and file names can be
// predicted.
const std::time_t kSeconds = 1741356309;

// Converts in the machine's own time zone, so the expected stamps hold wherever the tests run.
std::tm fixed_local_time() {
  std::tm local{};
  localtime_r(&kSeconds, &local);
  return local;
}

// Answers by path: /redirect/... sends the client on to /final, /gone/... to a 410, /cut promises more than it
// sends, /chunk-cut ends inside a chunk, /status/<code> answers that code, anything else 200
// with the body "media of <path>".
RawReply answer(const RawRequest& request) {
  // The target includes any query string, which is why expected bodies repeat it.
  const std::string& path = request.target;
  if (path.starts_with("/redirect/")) {
    return {http_response("302 Found", "", "Location: /final\r\n")};
  }
  if (path.starts_with("/gone/")) {
    return {http_response("301 Moved Permanently", "", "Location: /status/410\r\n")};
  }
  if (path == "/final") return {http_response("200 OK", "the final body")};
  if (path == "/cut") {
    // Promises 100 bytes, sends 10 and closes, so the client can tell that the body is cut short.
    return {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly ten b"};
  }
  if (path == "/chunk-cut") {
    // Chunk sizes are hexadecimal: 10 announces 16 bytes, of which three arrive, and no closing
    // chunk follows.
    return {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n10\r\nabc"};
  }
  if (path == "/big") return {http_response("200 OK", std::string(3 << 20, 'x') + "end")};
  if (path.starts_with("/status/")) {
    // Eight characters are dropped, the length of "/status/", so /status/404 answers "404
    // Whatever". The tests expect "404 Not Found", so the reason must come from the code and not
    // from the server's phrase.
    return {http_response(path.substr(8) + " Whatever", "error page")};
  }
  return {http_response("200 OK", "media of " + path)};
}

class Downloads : public ::testing::Test {
 protected:
  std::string url(const std::string& path) const { return server_.origin() + path; }
  fs::path day_folder() const { return temp_.outputs() / day_stamp(fixed_local_time()); }

  Result<SaveGenerationResponse> save(const std::string& output_url, const std::string& media_type) {
    // The last argument is the chosen output folder; leaving it out selects the default one.
    return save_generation_result({output_url, {"a prompt", "fal-ai/model", "{}", media_type}, std::nullopt});
  }

  TempDocuments temp_;
  RawHttpServer server_{answer};
  platform::ClockOverride clock_{[] { return std::chrono::system_clock::from_time_t(kSeconds); }};
};

TEST_F(Downloads, GenerationTextIsWrittenAsItStands) {
  // Fills the request with 00, 01, 02 and so on, which makes the id predictable. Version 4 sets
  // the high half of byte 6, turning 06 into 46, and the top two bits of byte 8, turning 08 into
  // 88; hence 4607-8809 in the expected id.
  platform::RandomOverride random([](void* out, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) static_cast<unsigned char*>(out)[i] = static_cast<unsigned char>(i);
  });
  // A CRLF, a lone LF and a character of several bytes: any newline conversion or re-encoding
  // would change the file.
  const std::string text = "# Title\r\nline two \xE2\x9C\x93\n";
  auto saved = save(text, "text");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved->generation_id, "00010203-0405-4607-8809-0a0b0c0d0e0f");
  EXPECT_EQ(saved->file_name, generation_stamp(fixed_local_time()) + "_" + saved->generation_id + ".txt");
  EXPECT_EQ(saved->file_path, (day_folder() / saved->file_name).string());
  EXPECT_EQ(read_file(saved->file_path), text);
  // Text is the output itself, so saving it must not touch the network.
  EXPECT_TRUE(server_.requests().empty());

  // Empty text is valid output and produces an empty file, not an error.
  auto empty = save("", "text");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(read_file(empty->file_path), "");
}

TEST_F(Downloads, GenerationIdsAreRandomVersion4) {
  auto first = save("a", "text");
  auto second = save("b", "text");
  ASSERT_TRUE(first.ok() && second.ok());
  // The third group starts with the version digit 4, and the fourth with 8, 9, a or b, the variant
  // bits. This test leaves the random source alone, so two ids must also differ.
  const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(first->generation_id, uuid4)) << first->generation_id;
  EXPECT_NE(first->generation_id, second->generation_id);
}

TEST_F(Downloads, GenerationMediaIsDownloadedUnderItsExtension) {
  struct Case {
    std::string path;
    std::string media_type;
    std::string extension;
    std::string content;
  };
  // The extension is taken from the URL's path and put in lower case, so the dot inside sig=x.y
  // plays no part. Without one the media type decides: .png for image, .mp3 for audio. Under
  // model3d the result is .bin even though the URL ends in .glb.
  const Case cases[] = {
      {"/files/a.JPEG?sig=x.y", "image", ".jpeg", "media of /files/a.JPEG?sig=x.y"},
      {"/files/noext", "image", ".png", "media of /files/noext"},
      {"/v/clip.webm", "video", ".webm", "media of /v/clip.webm"},
      {"/v/clip", "audio", ".mp3", "media of /v/clip"},
      {"/m/mesh.glb", "model3d", ".bin", "media of /m/mesh.glb"},
      // The extension comes from the URL asked for, the body from where it led.
      {"/redirect/pic.gif", "image", ".gif", "the final body"},
  };
  for (const auto& c : cases) {
    auto saved = save(url(c.path), c.media_type);
    ASSERT_TRUE(saved.ok()) << c.path << ": " << saved.error();
    EXPECT_TRUE(saved->file_name.ends_with(c.extension)) << saved->file_name;
    EXPECT_EQ(saved->file_path, (day_folder() / saved->file_name).string());
    EXPECT_EQ(read_file(saved->file_path), c.content);
  }
  auto big = save(url("/big"), "video");
  ASSERT_TRUE(big.ok());
  // 3 << 20 is 3,145,728 bytes of x, plus the three of "end". Checking the tail as well as the
  // size shows that the last part of a large body is written in its place.
  EXPECT_EQ(fs::file_size(big->file_path), (3u << 20) + 3);
  EXPECT_TRUE(read_file(big->file_path)->ends_with("xxend"));
}

TEST_F(Downloads, GenerationFailuresLeaveNoFile) {
  struct Case {
    std::string output_url;
    std::string media_type;
    std::string prefix;
  };
  // The 599 case has no registered reason phrase, and the /gone case reports the status after the
  // redirect, not the 301. "Text" with a capital is not the text type, so the prose is treated as
  // a URL and fails. Where a prefix ends in a colon, the rest is detail that may differ between
  // systems.
  const Case cases[] = {
      {url("/status/404"), "image", "Download failed with status: 404 Not Found"},
      {url("/status/599"), "image", "Download failed with status: 599 <unknown status code>"},
      {url("/gone/x.png"), "image", "Download failed with status: 410 Gone"},
      {url("/cut"), "video", "Failed to read response body: "},
      {url("/chunk-cut"), "audio", "Failed to read response body: "},
      {"A picture of a cat, in prose.", "Text", "Failed to download output: "},
      {"file:///etc/hostname", "image", "Failed to download output: "},
      {"http://127.0.0.1:1/refused.png", "image", "Failed to download output: "},
  };
  for (const auto& c : cases) {
    auto saved = save(c.output_url, c.media_type);
    ASSERT_FALSE(saved.ok()) << c.output_url;
    EXPECT_TRUE(saved.error().starts_with(c.prefix)) << saved.error();
  }
  EXPECT_TRUE(fs::is_directory(day_folder())) << "the day folder is made first";
  EXPECT_TRUE(list_folder(day_folder()).empty()) << "no partial or temporary file remains";
}

TEST_F(Downloads, GenerationFolderFailures) {
  // A plain file takes the name the output folder needs, so creating the directory must fail.
  test::write_file(temp_.documents() / "Tessaloom", "a file where a folder belongs");
  auto blocked = save(url("/a.png"), "image");
  EXPECT_TRUE(blocked.error().starts_with("Failed to create output directory: ")) << blocked.error();

  temp_.remove_home();
  EXPECT_EQ(save(url("/a.png"), "image").error(), "Could not find documents directory");
  // Covers both calls above: the folder is settled before any request goes out.
  EXPECT_TRUE(server_.requests().empty()) << "nothing is fetched without a folder";
}

TEST_F(Downloads, GenerationGoesToTheChosenFoldersDayFolder) {
  const fs::path day = temp_.home() / "Renders" / day_stamp(fixed_local_time());
  // The leading ~ stands for the home folder. The text save below names the same folder by its
  // absolute path, and both must end in the same day folder.
  auto chosen = save_generation_result({url("/a.png"), {"p", "m", "{}", "image"}, "~/Renders"});
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  EXPECT_EQ(chosen->file_path, (day / chosen->file_name).string());
  EXPECT_EQ(read_file(chosen->file_path), "media of /a.png");
  auto text = save_generation_result({"words", {"p", "m", "{}", "text"}, (temp_.home() / "Renders").string()});
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(fs::path(text->file_path).parent_path(), day);
  EXPECT_FALSE(fs::exists(temp_.outputs())) << "the default folder is left alone";
  // Remembered once, so the window can show what lies there.
  EXPECT_EQ(remembered_output_folders(), std::vector<fs::path>{fs::canonical(day)});

  auto back = save(url("/b.png"), "image");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(fs::path(back->file_path).parent_path(), day_folder());
  // A save to the default folder adds nothing to the remembered ones, so the count stays at one.
  EXPECT_EQ(remembered_output_folders().size(), 1u);
}

TEST_F(Downloads, GenerationRefusesChosenFoldersOutsideHomeOrHidden) {
  const std::string home = temp_.home().string();
  // In turn: relative, empty, hidden, outside home, hidden once ".." is resolved, and beside home.
  // An empty string is refused and does not mean the default folder, unlike a missing value. The
  // fifth looks harmless until a/.. is taken away and .config remains.
  for (const std::string& folder : std::vector<std::string>{"Renders", "", "~/.cache/renders", "/tmp", home + "/a/../.config",
                                   (temp_.root() / "outside").string()}) {
    auto saved = save_generation_result({url("/a.png"), {"p", "m", "{}", "image"}, folder});
    EXPECT_EQ(saved.error(),
              "Failed to create output directory: the folder must be an absolute path inside the home or "
              "Documents folder, with no hidden folder in it")
        << folder;
  }
  EXPECT_TRUE(server_.requests().empty()) << "nothing is fetched for a refused folder";
  // Checked on the home folder itself, so a directory made before the refusal would show up here.
  EXPECT_EQ(list_folder(temp_.home()), std::vector<std::string>{}) << "nothing is created";
  EXPECT_TRUE(remembered_output_folders().empty());
}

TEST_F(Downloads, OutputDownloadMainPathAndNames) {
  auto saved = download_and_save_output({"node-1", url("/out.png"), "png", std::nullopt});
  ASSERT_TRUE(saved.ok()) << saved.error();
  // The name is the time stamp, an underscore, the node id and the extension.
  EXPECT_EQ(saved->file_name, file_stamp(fixed_local_time()) + "_node-1.png");
  EXPECT_EQ(saved->absolute_path, (temp_.outputs() / saved->file_name).string());
  EXPECT_EQ(read_file(saved->absolute_path), "media of /out.png");

  // The same node and extension in the same second: the first file is kept.
  auto again = download_and_save_output({"node-1", url("/final"), "png", std::nullopt});
  ASSERT_TRUE(again.ok());
  // Clock, node and extension are the same, so the plain name is taken and the second file gets -2
  // instead of replacing the first.
  EXPECT_EQ(again->file_name, file_stamp(fixed_local_time()) + "_node-1-2.png");
  EXPECT_EQ(read_file(saved->absolute_path), "media of /out.png");
  EXPECT_EQ(read_file(again->absolute_path), "the final body");

  auto elsewhere = download_and_save_output({"../n", url("/x"), "webm", "~/Exports"});
  ASSERT_TRUE(elsewhere.ok()) << elsewhere.error();
  EXPECT_EQ(fs::path(elsewhere->absolute_path).parent_path(), temp_.home() / "Exports");
  // The slash in the node id becomes an underscore, giving .._n, so the id stays one file name and
  // cannot lead out of the folder.
  EXPECT_EQ(elsewhere->file_name, file_stamp(fixed_local_time()) + "_.._n.webm");
}

TEST_F(Downloads, OutputDownloadFailures) {
  struct Case {
    std::string url;
    std::string prefix;
  };
  // The first three reach the server and fail on its answer; the last two fail before any request,
  // one for not being a URL and one for its scheme.
  const Case cases[] = {
      {url("/status/404"), "Download failed with status: 404 Not Found"},
      {url("/status/500"), "Download failed with status: 500 Internal Server Error"},
      {url("/cut"), "Failed to read response body: "},
      {"not a url", "Failed to download: "},
      {"ftp://127.0.0.1/x", "Failed to download: "},
  };
  for (const auto& c : cases) {
    auto saved = download_and_save_output({"n", c.url, "png", std::nullopt});
    ASSERT_FALSE(saved.ok()) << c.url;
    EXPECT_TRUE(saved.error().starts_with(c.prefix)) << saved.error();
  }
  // Even the cut download, which delivered ten bytes, leaves nothing in the folder.
  EXPECT_TRUE(list_folder(temp_.outputs()).empty());

  // Refused folders, extensions and schemes fetch nothing.
  const auto before = server_.requests().size();
  EXPECT_TRUE(download_and_save_output({"n", url("/a"), "png", "/proc"})
                  .error()
                  .starts_with("Failed to create output directory: "));
  // The extension is refused before the download starts, although the text speaks of writing the
  // file.
  EXPECT_TRUE(download_and_save_output({"n", url("/a"), "desktop", std::nullopt})
                  .error()
                  .starts_with("Failed to write file: "));
  // Names the live server correctly except for the scheme, so a failure can only be due to its
  // absence.
  const std::string schemeless = "127.0.0.1:" + std::to_string(server_.port()) + "/a";
  EXPECT_TRUE(download_and_save_output({"n", schemeless, "png", std::nullopt})
                  .error()
                  .starts_with("Failed to download: "));
  EXPECT_EQ(server_.requests().size(), before);

  // Without a home there is no default folder, and that is reported before the URL is looked at.
  temp_.remove_home();
  EXPECT_EQ(download_and_save_output({"n", url("/a"), "png", std::nullopt}).error(),
            "Could not find documents directory");
}

}  // namespace
}  // namespace tessaloom
