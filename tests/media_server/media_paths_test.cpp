// Which file a target names, and that nothing outside the app's Documents folder is served.

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "media_server/media_target.hpp"
#include "media_test_support.hpp"

namespace tessaloom::testing {
namespace {

using namespace std::string_literals;

// The decoder is called directly here, with no server running, so a failure in this test points at
// the decoding alone and not at the containment checks tested below.
TEST(MediaTarget, DecodesOneSegmentBackToThePath) {
  // The last two rows differ in how many replacements they give. E2 82 is the valid start of a
  // three-byte character, so both bytes become one U+FFFD. ED cannot be followed by A0, so ED, A0
  // and 80 are each invalid and give three.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/%2Fhome%2Fu%2Fclip.mp4", "/home/u/clip.mp4"},
      {"/%2fhome%2fu", "/home/u"},                // lower-case digits
      {"//x", "/x"},                              // only one leading "/" goes
      {"/a+b%20c", "a+b c"},                      // "+" stays
      {"/100%", "100%"},                          // a lone "%" passes
      {"/%zz%4", "%zz%4"},                        // so does one without two hex digits
      {"/x.mp4?t=1#f", "x.mp4?t=1#f"},            // nothing is cut off
      {"/%C3%A9", "\xC3\xA9"},                    // UTF-8 kept
      {"/a%FFb", "a\xEF\xBF\xBD" "b"},            // invalid byte replaced
      {"/%E2%82", "\xEF\xBF\xBD"},                // truncated sequence: one replacement
      {"/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // no surrogates
  };
  for (const auto& [target, path] : cases) {
    EXPECT_EQ(media_path_from_target(target), path) << target;
  }
}

class MediaContainmentTest : public MediaServerTest {};

TEST_F(MediaContainmentTest, NothingOutsideTheAppFolderIsServed) {
  write_file("Outputs/in.mp4", "inside");
  // The secret lies beside root_, directly in Documents, so a single ".." from the root reaches
  // it. The file has to exist, or a 404 would prove nothing about containment.
  auto outside = temp_ / "Documents" / "secret.txt";
  std::ofstream(outside) << "secret";
  // This sibling's name begins with the full name of the served folder. A check that compares
  // plain string prefixes would let it through.
  std::filesystem::create_directories(temp_ / "Documents" / "Tessaloom2");
  std::ofstream(temp_ / "Documents" / "Tessaloom2" / "x.mp4") << "sibling";
  // Two ways out through links: one is the last part of the path, the other a folder in the middle
  // of it.
  std::filesystem::create_symlink(outside, root_ / "Outputs" / "link-out.txt");
  std::filesystem::create_symlink(temp_ / "Documents", root_ / "Outputs" / "dir-out");
  // This link ends inside the root and must be served, so refusing links altogether would fail the
  // test.
  std::filesystem::create_symlink(root_ / "Outputs" / "in.mp4", root_ / "Uploads-link.mp4");

  const std::string root = root_.string();
  // The paths are joined as strings so that ".." and the NUL reach the target unchanged. The s
  // suffix keeps the bytes after the NUL; a plain literal would end there, and the row would ask
  // for in.mp4 itself.
  const std::vector<std::pair<std::string, unsigned>> cases = {
      {root + "/Outputs/in.mp4", 200},
      {root + "/Outputs/../Outputs/./in.mp4", 200},
      {root + "/Uploads-link.mp4", 200},                        // a link that stays inside
      {root + "/../secret.txt", 404},
      {root + "/Outputs/../../secret.txt", 404},
      {temp_.string() + "/Documents/Tessaloom2/x.mp4", 404},    // a prefix, not a parent
      {root + "/Outputs/link-out.txt", 404},
      {root + "/Outputs/dir-out/secret.txt", 404},
      {root + "/Outputs/in.mp4\0.txt"s, 404},                   // a NUL never truncates
      {root.substr(1) + "/Outputs/in.mp4", 404},                // relative
      {"/etc/passwd", 404},
      {root + "/Outputs/in.mp4?t=1", 404},
      {"", 404},
  };
  for (const auto& [path, status] : cases) {
    SCOPED_TRACE(path);
    // page_target also encodes "/" and "?", so the whole path travels as one segment and "?t=1" is
    // part of the file name, which does not exist.
    HttpAnswer answer = exchange("GET", page_target(path));
    EXPECT_EQ(answer.status, status);
    if (status == 404) {
      EXPECT_EQ(answer.body, "Not found");
    }
  }
}

TEST_F(MediaContainmentTest, RawTargetOfAnAbsolutePathIsRelativeOnceItsSlashIsGone) {
  auto path = write_file("Outputs/raw.mp4", "raw");
  // "/home/..." loses its one leading "/" and becomes a relative path: refused, never read
  // against the working folder.
  ASSERT_EQ(::chdir("/"), 0);
  // From "/" as working folder, the stripped path would lead to the file just written. The 404
  // therefore shows that the relative path itself was refused.
  EXPECT_EQ(exchange("GET", path.string()).status, 404u);
  // Of the two leading slashes only one is removed, which leaves the absolute path.
  EXPECT_EQ(exchange("GET", "/" + path.string()).status, 200u);
}

TEST_F(MediaContainmentTest, NoDocumentsFolderMeansNotFound) {
  auto path = write_file("Outputs/a.mp4", "a");
  // The documents_root callback reads this flag at each call, so the running server sees the
  // change without a restart.
  documents_available_ = false;
  HttpAnswer answer = get(path);
  EXPECT_EQ(answer.status, 404u);
  EXPECT_EQ(answer.body, "Not found");
}

TEST_F(MediaContainmentTest, ResultsInAChosenOutputFolderAreServedToo) {
  const auto day = temp_ / "Renders" / "2026-12-17";
  std::filesystem::create_directories(day);
  std::ofstream(day / "a.mp4") << "chosen";
  std::ofstream(temp_ / "Renders" / "beside.mp4") << "beside";
  // The link stands in the chosen folder but leads to its parent, so it has to be refused like a
  // direct request for beside.mp4.
  std::filesystem::create_symlink(temp_ / "Renders" / "beside.mp4", day / "link.mp4");
  auto inside = write_file("Outputs/in.mp4", "inside");
  // canonical() fails on a path that does not exist, so the folder is created first. The list is
  // set before the first request because the callback copies it without a lock.
  output_folders_ = {std::filesystem::canonical(day)};

  EXPECT_EQ(get(day / "a.mp4").body, "chosen");
  // Both ends of a range are inclusive: bytes 1 to 2 of "chosen" are "ho".
  EXPECT_EQ(get(day / "a.mp4", "Range: bytes=1-2\r\n").body, "ho");
  EXPECT_EQ(get(inside).status, 200u);
  for (const auto& refused : {temp_ / "Renders" / "beside.mp4", day / "link.mp4", day / ".." / "beside.mp4"}) {
    EXPECT_EQ(get(refused).status, 404u) << refused;
  }
  EXPECT_EQ(get(day).status, 500u) << "a folder is no file";
  // Losing the Documents folder must affect only files below it: the chosen folder is still
  // served, while the file that gave 200 above now gives 404.
  documents_available_ = false;
  EXPECT_EQ(get(day / "a.mp4").status, 200u) << "served without a Documents folder";
  EXPECT_EQ(get(inside).status, 404u);
}

TEST_F(MediaContainmentTest, OnlyRegularFilesAreServed) {
  auto fifo = root_ / "Outputs" / "pipe.mp4";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO must not hang the answer (no writer ever comes) nor be answered as a range.
  HttpAnswer answer = get(fifo, "Range: bytes=0-\r\n");
  // The path is inside the root, so this is not a 404: containment passes and the refusal comes
  // from the file's kind.
  EXPECT_EQ(answer.status, 500u);
  EXPECT_EQ(answer.body, "Cannot open file");

  HttpAnswer folder = get(root_ / "Outputs", "Range: bytes=0-\r\n");
  EXPECT_EQ(folder.status, 500u);
  EXPECT_EQ(folder.body, "Cannot open file");
}

TEST_F(MediaContainmentTest, UnreadableFileCannotBeOpened) {
  // Permission bits do not stop root from reading, so the file would be served and the
  // expectations below would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  auto path = write_file("Outputs/locked.mp4", "locked");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  HttpAnswer answer = get(path);
  EXPECT_EQ(answer.status, 500u);
  EXPECT_EQ(answer.body, "Cannot open file");
}

TEST_F(MediaContainmentTest, FileNamesWithInvalidUtf8AreReadAsReplacementCharacters) {
  write_file("Outputs/\xEF\xBF\xBD.mp3", "replaced");
  // The "%FF" is added after page_target, which would turn its "%" into "%25". Decoding replaces
  // the byte FF with EF BF BD, the very name of the file written above.
  std::string target = page_target((root_ / "Outputs").string() + "/") + "%FF.mp3";
  HttpAnswer answer = exchange("GET", target);
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(answer.body, "replaced");
}

}  // namespace
}  // namespace tessaloom::testing
