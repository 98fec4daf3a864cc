// What a media request is answered with: statuses, headers in order, bodies and ranges.

#include <string>
#include <vector>

#include "media_test_support.hpp"

namespace tessaloom::testing {
namespace {

using Names = std::vector<std::string>;

class MediaRequestTest : public MediaServerTest {};

TEST_F(MediaRequestTest, WholeFileWithHeadersInOrder) {
  std::string content = patterned_bytes(5000);
  auto path = write_file("Outputs/2026-01-02/clip.mp4", content);

  HttpAnswer answer = get(path);
  EXPECT_EQ(answer.status, 200u);
  // The whole list is compared, so a header that is added, dropped or moved fails the test. Update
  // the 206 list further down along with this one.
  EXPECT_EQ(answer.header_names(),
            (Names{"Content-Type", "Accept-Ranges", "Access-Control-Allow-Origin", "X-Content-Type-Options",
                    "Content-Security-Policy", "Content-Length"}));
  EXPECT_EQ(answer.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(answer.header("Content-Security-Policy"), "default-src 'none'; sandbox");
  EXPECT_EQ(answer.header("Content-Type"), "video/mp4");
  EXPECT_EQ(answer.header("Accept-Ranges"), "bytes");
  // Only the page may read the answer from script (to draw a still of a video): no wildcard.
  EXPECT_EQ(answer.header("Access-Control-Allow-Origin"), "tessaloom://localhost");
  EXPECT_EQ(answer.header("Content-Length"), "5000");
  EXPECT_EQ(answer.body, content);
}

// One Range value and the answer it must get. The 416 rows leave out first and length, because
// their body is checked to be empty instead.
struct RangeCase {
  std::string value;
  unsigned status;
  std::string content_range;  // empty: no such header
  std::size_t first = 0;
  std::size_t length = 0;
};

TEST_F(MediaRequestTest, RangeValuesOnAThousandByteFile) {
  std::string content = patterned_bytes(1000);
  auto path = write_file("Outputs/clip.webm", content);
  // Three outcomes: a usable range gives 206, with its end cut to the file (900-5000 becomes
  // 900-999); a well-formed range with no byte in the file gives 416; a value that cannot be used
  // is ignored and gives the whole file. The 21-digit number overflows 64 bits and is ignored,
  // while 18446744073709551615 still fits and so lies past the end.
  const std::vector<RangeCase> cases = {
      {"bytes=0-", 206, "bytes 0-999/1000", 0, 1000},
      {"bytes=100-199", 206, "bytes 100-199/1000", 100, 100},
      {"bytes=900-5000", 206, "bytes 900-999/1000", 900, 100},
      {"bytes=-100", 206, "bytes 900-999/1000", 900, 100},
      {"bytes=-5000", 206, "bytes 0-999/1000", 0, 1000},
      {"bytes=+5-+6", 206, "bytes 5-6/1000", 5, 2},
      {"bytes=999-999", 206, "bytes 999-999/1000", 999, 1},
      {"bytes=1000-", 416, "bytes */1000"},
      {"bytes=-0", 416, "bytes */1000"},
      {"bytes=5-2", 200, "", 0, 1000},
      {"bytes=0-1,5-9", 200, "", 0, 1000},
      {"bytes= 0-5", 200, "", 0, 1000},
      {"Bytes=0-5", 200, "", 0, 1000},
      {"items=0-5", 200, "", 0, 1000},
      {"bytes=-", 200, "", 0, 1000},
      {"bytes=0--5", 200, "", 0, 1000},
      {"bytes=+-5", 200, "", 0, 1000},
      {"bytes=123456789012345678901-", 200, "", 0, 1000},
      {"bytes=18446744073709551615-", 416, "bytes */1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    HttpAnswer answer = get(path, "Range: " + c.value + "\r\n");
    EXPECT_EQ(answer.status, c.status);
    // An absent header reads as "", so the rows with an empty content_range also check that no
    // Content-Range is sent with a 200.
    EXPECT_EQ(answer.header("Content-Range").value_or(""), c.content_range);
    if (c.status == 416) {
      // A 416 has neither a Content-Type nor the Access-Control-Allow-Origin header, unlike the
      // 200 and 206 answers.
      EXPECT_EQ(answer.header_names(), (Names{"Content-Range", "X-Content-Type-Options",
                                              "Content-Security-Policy", "Content-Length"}));
      EXPECT_EQ(answer.body, "");
    } else {
      // For the ignored ranges this is substr(0, 1000), the whole content, so a range applied by
      // mistake would show up here as well as in the status.
      EXPECT_EQ(answer.body, content.substr(c.first, c.length));
      EXPECT_EQ(answer.header("Accept-Ranges"), "bytes");
    }
    if (c.status == 206) {
      EXPECT_EQ(answer.header_names(),
                (Names{"Content-Type", "Content-Range", "Accept-Ranges", "Access-Control-Allow-Origin",
                       "X-Content-Type-Options", "Content-Security-Policy", "Content-Length"}));
    }
  }
}

TEST_F(MediaRequestTest, EmptyFile) {
  auto path = write_file("Outputs/empty.wav", "");
  HttpAnswer whole = get(path);
  EXPECT_EQ(whole.status, 200u);
  EXPECT_EQ(whole.header("Content-Length"), "0");

  // With size 0 even position 0 is past the end, so an open range from the start cannot be
  // satisfied.
  HttpAnswer from_start = get(path, "Range: bytes=0-\r\n");
  EXPECT_EQ(from_start.status, 416u);
  EXPECT_EQ(from_start.header("Content-Range"), "bytes */0");

  // A suffix range on an empty file is answered differently: 200 with an empty body, not 416.
  HttpAnswer suffix = get(path, "Range: bytes=-5\r\n");
  EXPECT_EQ(suffix.status, 200u);
  EXPECT_EQ(suffix.body, "");
}

TEST_F(MediaRequestTest, OnlyTheFirstRangeHeaderCountsWhateverItsCase) {
  std::string content = patterned_bytes(100);
  auto path = write_file("Outputs/a.mp3", content);

  HttpAnswer lower = get(path, "range: bytes=10-19\r\n");
  EXPECT_EQ(lower.status, 206u);
  EXPECT_EQ(lower.body, content.substr(10, 10));

  // The two ranges do not overlap, so Content-Range tells which header was used.
  HttpAnswer two = get(path, "RANGE: bytes=0-4\r\nRange: bytes=50-59\r\n");
  EXPECT_EQ(two.header("Content-Range"), "bytes 0-4/100");

  // The first one is unusable: the answer is the whole file, not the second range.
  HttpAnswer first_unusable = get(path, "Range: items=0-4\r\nRange: bytes=50-59\r\n");
  EXPECT_EQ(first_unusable.status, 200u);
  EXPECT_EQ(first_unusable.body.size(), 100u);
}

TEST_F(MediaRequestTest, HeadHasTheHeadersOfGetAndNoBody) {
  std::string content = patterned_bytes(1000);
  auto path = write_file("Outputs/clip.mov", content);
  // One request for each kind of answer: no range gives 200, 100-199 gives 206, and 2000- lies
  // past the 1000 bytes and gives 416.
  const std::vector<std::string> ranges = {"", "Range: bytes=100-199\r\n", "Range: bytes=2000-\r\n"};
  for (const auto& range : ranges) {
    SCOPED_TRACE(range);
    HttpAnswer with_body = get(path, range);
    // exchange() tells the client that a HEAD answer has no body. Otherwise it would wait for the
    // bytes that Content-Length announces until its deadline.
    HttpAnswer head = exchange("HEAD", page_target(path.string()), range);
    EXPECT_EQ(head.status, with_body.status);
    // Names, values and order are all compared, so Content-Length must be the one GET would send.
    EXPECT_EQ(head.headers, with_body.headers);
  }

  // Nothing follows a HEAD answer: the next answer on the connection parses cleanly.
  TestClient client(port());
  std::string target = page_target(path.string());
  // Both requests go out together on one connection. Stray body bytes after the HEAD answer would
  // stand in front of the next status line and spoil its parsing.
  ASSERT_TRUE(client.send(request("HEAD", target, port()) + request("GET", target, port(), "Range: bytes=0-9\r\n")));
  auto head = client.read_answer(true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->header("Content-Length"), "1000");
  auto next = client.read_answer();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 206u);
  EXPECT_EQ(next->body, content.substr(0, 10));
}

TEST_F(MediaRequestTest, ContentTypeByLowerCasedExtension) {
  // Only the part after the last dot counts, so a.b.webm is WebM. A name that merely starts with a
  // dot, such as ".mp4", has no extension, and "trailing." has an empty one; both get the fallback
  // type, as does the unlisted tiff.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"clip.MP4", "video/mp4"},         {"clip.m4v", "video/mp4"},
      {"a.b.webm", "video/webm"},        {"x.mkv", "video/x-matroska"},
      {"x.avi", "video/x-msvideo"},      {"voice.Opus", "audio/opus"},
      {"s.flac", "audio/flac"},          {"s.m4a", "audio/mp4"},
      {"s.wma", "audio/x-ms-wma"},       {"s.aac", "audio/aac"},
      {"s.ogg", "audio/ogg"},            {"p.JPEG", "image/jpeg"},
      {"p.svg", "image/svg+xml"},        {"p.bmp", "image/bmp"},
      {"scan.tiff", "application/octet-stream"},
      {".mp4", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    // The content is the same single byte for each name, so the type can only come from the name.
    auto path = write_file("Uploads/" + name, "x");
    EXPECT_EQ(get(path).header("Content-Type"), type);
  }
}

TEST_F(MediaRequestTest, FailuresAreShortTextsWithoutCorsHeaders) {
  // The folder exists and only the file is missing, which gives the same status and text as a path
  // refused for being outside.
  HttpAnswer missing = get(root_ / "Outputs" / "nothing.mp4");
  EXPECT_EQ(missing.status, 404u);
  EXPECT_EQ(missing.body, "Not found");
  EXPECT_EQ(missing.header_names(),
            (Names{"Content-Type", "X-Content-Type-Options", "Content-Security-Policy", "Content-Length"}));
  EXPECT_EQ(missing.header("Content-Type"), "text/plain; charset=UTF-8");

  HttpAnswer folder = get(root_ / "Outputs");
  EXPECT_EQ(folder.status, 500u);
  EXPECT_EQ(folder.body, "Cannot open file");

  // The root counts as inside itself, so asking for it fails at opening with 500 and not at
  // containment with 404.
  HttpAnswer app_folder = get(root_);
  EXPECT_EQ(app_folder.status, 500u);
  EXPECT_EQ(app_folder.body, "Cannot open file");
}

TEST_F(MediaRequestTest, OnlyGetAndHeadAreAnswered) {
  // The file exists and could be served with GET, so the 405 is due to the method alone.
  auto path = write_file("Outputs/a.png", "png!");
  for (std::string_view method : {"POST", "OPTIONS", "PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    HttpAnswer answer = exchange(method, page_target(path.string()), "Origin: https://evil.example\r\n");
    EXPECT_EQ(answer.status, 405u);
    EXPECT_EQ(answer.header("Allow"), "GET, HEAD");
    EXPECT_EQ(answer.body, "Method not allowed");
    // header() returns nullopt only when the name is absent, so a header with an empty value would
    // fail this too. For OPTIONS it means that a browser's preflight gets no permission.
    EXPECT_FALSE(answer.header("Access-Control-Allow-Origin"));
  }
}

}  // namespace
}  // namespace tessaloom::testing
