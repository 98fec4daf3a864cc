/*
 * Checks the commands that store uploads, working on real files in a temporary Documents folder. A
 * chunked upload begins by creating an empty file under a generated key, then appends decoded
 * base64 under that key, and finishes by asking for the path; a copy does it in one call. The key
 * ties the calls together, and a failed append also affects what finish answers. Many tests look
 * at the folder after a failure, because no partial or stray file may stay behind.
 */
#include "commands/media_upload_commands.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>

#include "commands/folders.hpp"
#include "common/platform/system.hpp"
#include "support/temp_documents.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;
using test::list_folder;
using test::read_file;
using test::TempDocuments;
using test::write_file;

// The key contains the local time and the full nanosecond count, so tests that predict a key must
// hold the clock at this moment.
const auto kFixedTime =
    std::chrono::system_clock::from_time_t(1741356309) + std::chrono::nanoseconds(123);

class MediaUpload : public ::testing::Test {
 protected:
  // Builds the key independently of the commands: local stamp, node id, nanoseconds and extension.
  // The stamp goes through localtime_r, so the tests hold in any time zone.
  std::string expected_key(const std::string& node, const std::string& extension) {
    std::time_t seconds = 1741356309;
    std::tm local{};
    localtime_r(&seconds, &local);
    return file_stamp(local) + "_" + node + "_1741356309000000123." + extension;
  }
  Status append(const std::string& key, const std::string& base64) {
    return media_upload_append_chunk({key, base64});
  }
  TempDocuments temp_;
};

TEST_F(MediaUpload, BeginAppendFinish) {
  platform::ClockOverride clock([] { return kFixedTime; });
  auto begun = media_upload_begin({"node-1", "photo.JPG", "image/jpeg"});
  ASSERT_TRUE(begun.ok()) << begun.error();
  EXPECT_EQ(begun->file_key, expected_key("node-1", "JPG"));
  const fs::path path = temp_.uploads() / begun->file_key;
  EXPECT_EQ(begun->absolute_path, path.string());
  EXPECT_EQ(read_file(path), "");

  ASSERT_TRUE(append(begun->file_key, "QUJD").ok());
  // An empty chunk is valid and adds nothing, so "ABC" and "DEF" still end up next to each other.
  ASSERT_TRUE(append(begun->file_key, "").ok());
  ASSERT_TRUE(append(begun->file_key, "REVG").ok());
  EXPECT_EQ(read_file(path), "ABCDEF");

  auto finished = media_upload_finish({begun->file_key});
  ASSERT_TRUE(finished.ok());
  EXPECT_EQ(finished->absolute_path, path.string());

  // A second begin in the same tick gets the same key and leaves the file empty again.
  ASSERT_TRUE(media_upload_begin({"node-1", "other.JPG", ""}).ok());
  EXPECT_EQ(read_file(path), "");
}

TEST_F(MediaUpload, AppendWithoutBeginCreatesAndBadChunksChangeNothing) {
  // Begin would have created this folder; here it is skipped, so the test makes it.
  fs::create_directories(temp_.uploads());
  ASSERT_TRUE(append("never-begun.bin", "").ok());
  EXPECT_EQ(read_file(temp_.uploads() / "never-begun.bin"), "");
  ASSERT_TRUE(append("never-begun.bin", "QUI=").ok());
  EXPECT_EQ(read_file(temp_.uploads() / "never-begun.bin"), "AB");

  struct Case {
    const char* base64;
    const char* error;
  };
  // "QQ" lacks its two padding characters. In the second chunk the line feed, byte 10, follows
  // four good characters and is therefore at offset 4; the part before it is valid but must not be
  // written either.
  const Case cases[] = {
      {"QQ", "Failed to decode base64: Invalid padding"},
      {"QUJD\nQ==", "Failed to decode base64: Invalid symbol 10, offset 4."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(append("never-begun.bin", c.base64).error(), c.error);
    // Decoding comes before the file is opened, so a bad chunk for an unknown key must not leave
    // an empty file.
    EXPECT_EQ(append("missing.bin", c.base64).error(), c.error);
  }
  EXPECT_EQ(read_file(temp_.uploads() / "never-begun.bin"), "AB");
  EXPECT_FALSE(fs::exists(temp_.uploads() / "missing.bin"));
}

TEST_F(MediaUpload, KeysThatAreNotOnePlainName) {
  EXPECT_EQ(media_upload_finish({"a/b"}).error(), "Invalid file key");
  // The base64 is valid in these calls, so the error can come from the key alone.
  EXPECT_EQ(append("a\\b", "QQ==").error(), "Invalid file key");
  EXPECT_EQ(append("..", "QQ==").error(), "Invalid file key");

  // The node id becomes part of the key: a ":" makes it unacceptable, after Uploads exists.
  auto begun = media_upload_begin({"bad:node", "x.png", "image/png"});
  EXPECT_EQ(begun.error(), "Invalid file key");
  EXPECT_TRUE(fs::is_directory(temp_.uploads()));
  // The key is checked before a file is created, so the folder exists but stays empty.
  EXPECT_TRUE(list_folder(temp_.uploads()).empty());
  EXPECT_EQ(media_upload_begin({"../escape", "x.png", ""}).error(), "Invalid file key");
}

// Files may grow only to `bytes` while it lives, as on a nearly full disk; writes beyond fail
// with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // The default action of SIGXFSZ ends the process, so the signal has to be ignored before the
    // limit is lowered.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    // Lowering just the soft limit lets the destructor raise it again; an ordinary process could
    // not raise a lowered hard limit.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler, so a write in between cannot end the process. Both
    // apply to the whole process, which is why the tests keep this object in a short block.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST_F(MediaUpload, AFailedAppendLeavesTheFileAsItWasAndFinishRefusesIt) {
  auto begun = media_upload_begin({"n", "a.bin", ""});
  ASSERT_TRUE(begun.ok()) << begun.error();
  const fs::path path = temp_.uploads() / begun->file_key;
  ASSERT_TRUE(append(begun->file_key, "QUJD").ok());  // "ABC"
  {
    // The file already holds 3 bytes, so a limit of 5 leaves room for "DE" and the rest of the
    // chunk fails.
    FileSizeLimit disk_nearly_full(5);
    auto failed = append(begun->file_key, "REVGRw==");  // "DEFG": two bytes fit, two do not
    EXPECT_TRUE(failed.error().starts_with("Failed to write upload chunk: ")) << failed.error();
  }
  EXPECT_EQ(read_file(path), "ABC") << "the part of the chunk that was written is cut off";
  // The file exists and holds whole chunks, but finish must still know that one was lost. The
  // refusal lasts until an append succeeds, as the lines below show.
  EXPECT_EQ(media_upload_finish({begun->file_key}).error(),
            "Upload incomplete: the last chunk could not be written");

  // The same chunk sent again completes the upload.
  ASSERT_TRUE(append(begun->file_key, "REVGRw==").ok());
  // Had the "DE" of the failed try been left in place, the second try would have given
  // "ABCDEDEFG".
  EXPECT_EQ(read_file(path), "ABCDEFG");
  EXPECT_TRUE(media_upload_finish({begun->file_key}).ok());
}

TEST_F(MediaUpload, AnUploadWhoseFirstChunkFailsLeavesNoEmptyFile) {
  auto begun = media_upload_begin({"n", "a.bin", ""});
  ASSERT_TRUE(begun.ok()) << begun.error();
  const std::string never_begun = "2025-01-01_00-00-00_n_1.bin";
  {
    // With a limit of 0 files can still be created but hold no byte. One key has its empty file
    // from begin and the other gets one at most from the append; neither file may remain.
    FileSizeLimit disk_full(0);
    for (const auto& key : {begun->file_key, never_begun}) {
      auto failed = append(key, "QUJD");
      EXPECT_TRUE(failed.error().starts_with("Failed to write upload chunk: ")) << failed.error();
    }
  }
  EXPECT_TRUE(list_folder(temp_.uploads()).empty());
  // With the file gone, finish reports it as missing and not as incomplete.
  EXPECT_EQ(media_upload_finish({begun->file_key}).error(), "Upload file not found");
}

TEST_F(MediaUpload, FinishNeedsTheFile) {
  EXPECT_EQ(media_upload_finish({"2025-01-01_00-00-00_n_1.png"}).error(), "Upload file not found");
}

TEST_F(MediaUpload, UploadFilesAreNeverReachedThroughALink) {
  fs::create_directories(temp_.uploads());
  const fs::path outside = temp_.root() / "outside.txt";
  write_file(outside, "keep");
  fs::create_symlink(outside, temp_.uploads() / "planted.png");

  // Following the link would have added a byte to a file outside the uploads folder, so opening
  // has to fail.
  EXPECT_TRUE(append("planted.png", "QQ==").error().starts_with("Failed to open upload file: "));
  EXPECT_EQ(read_file(outside), "keep");

  // Opening a FIFO for writing normally waits for a reader. There is none here, so an append that
  // simply opened it would hang the test.
  ASSERT_EQ(mkfifo((temp_.uploads() / "fifo.png").c_str(), 0600), 0);
  EXPECT_TRUE(append("fifo.png", "QQ==").error().starts_with("Failed to open upload file: "));

  platform::ClockOverride clock([] { return kFixedTime; });
  // The fixed clock makes the next key known, so the link can be put exactly where begin will
  // create its file. Following it would empty the file outside.
  fs::create_symlink(outside, temp_.uploads() / expected_key("n", "png"));
  auto begun = media_upload_begin({"n", "x.png", ""});
  EXPECT_TRUE(begun.error().starts_with("Failed to create upload file: ")) << begun.error();
  EXPECT_EQ(read_file(outside), "keep");
}

TEST_F(MediaUpload, CopyFromPath) {
  const fs::path source = temp_.root() / "clip.mov";
  write_file(source, "movie bytes");
  // The extension comes from the given file name, not from the source path, so clip.mov is stored
  // as .MP4.
  auto first = media_upload_copy_from_path({"node-7", source.string(), "holiday.MP4"});
  ASSERT_TRUE(first.ok()) << first.error();
  auto second = media_upload_copy_from_path({"node-7", source.string(), "holiday.MP4"});
  ASSERT_TRUE(second.ok()) << second.error();

  // The clock is not fixed here; the nanoseconds in the key keep two copies of the same source
  // apart.
  EXPECT_NE(first->absolute_path, second->absolute_path);
  for (const auto& copied : {first->absolute_path, second->absolute_path}) {
    EXPECT_EQ(fs::path(copied).parent_path(), temp_.uploads());
    EXPECT_TRUE(copied.ends_with(".MP4")) << copied;
    EXPECT_EQ(read_file(copied), "movie bytes");
  }
  EXPECT_EQ(list_folder(temp_.uploads()).size(), 2u) << "no temporary file is left behind";
}

TEST_F(MediaUpload, CopyReplacesAnExistingDestinationWithoutFollowingIt) {
  platform::ClockOverride clock([] { return kFixedTime; });
  const fs::path source = temp_.root() / "new.png";
  const fs::path outside = temp_.root() / "outside.png";
  write_file(source, "new");
  write_file(outside, "keep");
  fs::create_directories(temp_.uploads());
  const fs::path destination = temp_.uploads() / expected_key("n", "png");
  fs::create_symlink(outside, destination);

  // Unlike begin, which refuses a link in this place, a copy replaces the link itself with a
  // regular file and leaves its target alone.
  ASSERT_TRUE(media_upload_copy_from_path({"n", source.string(), "a.png"}).ok());
  EXPECT_FALSE(fs::is_symlink(destination));
  EXPECT_EQ(read_file(destination), "new");
  EXPECT_EQ(read_file(outside), "keep");
}

TEST_F(MediaUpload, CopyFailures) {
  auto missing = media_upload_copy_from_path({"n", (temp_.root() / "nope").string(), "a.png"});
  EXPECT_EQ(missing.error(), "Source file not found");
  // The uploads folder is created before the source is looked at, so it exists even though the
  // copy failed.
  EXPECT_TRUE(fs::is_directory(temp_.uploads()));

  // The path has 13 characters, a NUL and an x, 15 in all. Passed on as a C string it would end at
  // the NUL and name a different file, so it has to count as not found.
  EXPECT_EQ(media_upload_copy_from_path({"n", std::string("/etc/hostname\0x", 15), "a"}).error(),
            "Source file not found");

  auto folder = media_upload_copy_from_path({"n", temp_.root().string(), "a.png"});
  EXPECT_EQ(folder.error(), "Failed to copy file: Is a directory (os error 21)");

  // Not regular files fail at once instead of blocking or copying without end.
  const fs::path fifo = temp_.root() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(media_upload_copy_from_path({"n", fifo.string(), "a.png"}).error(),
            "Failed to copy file: Not a regular file");
  EXPECT_EQ(media_upload_copy_from_path({"n", "/dev/zero", "a.png"}).error(),
            "Failed to copy file: Not a regular file");
  // None of the failed copies may leave a destination or a temporary file.
  EXPECT_TRUE(list_folder(temp_.uploads()).empty());
}

TEST_F(MediaUpload, FolderFailures) {
  // A regular file takes the name of the app folder, so the uploads folder below it cannot be
  // created.
  write_file(temp_.documents() / "Tessaloom", "a file where the folder belongs");
  auto begun = media_upload_begin({"n", "a.png", ""});
  EXPECT_TRUE(begun.error().starts_with("Failed to create uploads directory: ")) << begun.error();
  EXPECT_TRUE(begun.error().ends_with(")")) << begun.error();

  temp_.remove_home();
  const std::string none = "Could not find documents directory";
  EXPECT_EQ(media_upload_begin({"n", "a.png", ""}).error(), none);
  EXPECT_EQ(append("k.png", "QQ==").error(), none);
  EXPECT_EQ(media_upload_finish({"k.png"}).error(), none);
  EXPECT_EQ(media_upload_copy_from_path({"n", "/etc/hostname", "a"}).error(), none);
  // The key is checked before the documents folder is looked up, so a bad key gives its own error
  // even without a home.
  EXPECT_EQ(append("a\\b", "QQ==").error(), "Invalid file key");
  EXPECT_EQ(media_upload_finish({"a\\b"}).error(), "Invalid file key");
}

}  // namespace
}  // namespace tessaloom
