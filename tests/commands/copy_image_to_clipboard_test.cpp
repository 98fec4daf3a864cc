/*
 * Follows an image file from disk through decoding to the clipboard, with a recording clipboard at
 * the end in place of the desktop's. The tests cover the pixels that arrive, the exact text for
 * each kind of unusable file, and a clipboard that refuses or throws. The recorder keeps an image
 * only on success, so an empty one shows that a failure came before the hand-over.
 */
#include "commands/copy_image_to_clipboard.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <stdexcept>

#include "support/image_fixtures.hpp"
#include "support/temp_documents.hpp"

namespace tessaloom {
namespace {

using test::TempDocuments;
using test::write_file;

class RecordingClipboard : public Clipboard {
 public:
  Status set_image(const RgbaImage& image) override {
    // Throwing comes before refusing, so a test can switch it on while a refusal is still set.
    if (throws) throw std::runtime_error("clipboard exploded");
    if (refusal) return Failure{*refusal};
    last = image;
    return success();
  }
  std::optional<RgbaImage> last;
  std::optional<std::string> refusal;
  bool throws = false;
};

class CopyImage : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& content) {
    auto path = temp_.root() / name;
    write_file(path, content);
    return path.string();
  }
  TempDocuments temp_;
  RecordingClipboard clipboard_;
};

TEST_F(CopyImage, PutsTheDecodedImageOnTheClipboard) {
  const std::vector<std::uint8_t> rgba = {10, 20, 30, 40, 50, 60, 70, 80};
  // The name says JPEG; the bytes say PNG, and the bytes decide.
  auto status = copy_image_file_to(file("photo.jpg", test::make_png(1, 2, 6, 8, rgba)), clipboard_);
  ASSERT_TRUE(status.ok()) << status.error();
  ASSERT_TRUE(clipboard_.last.has_value());
  EXPECT_EQ(clipboard_.last->width, 1u);
  EXPECT_EQ(clipboard_.last->height, 2u);
  EXPECT_EQ(clipboard_.last->pixels, rgba);
}

TEST_F(CopyImage, FailureTexts) {
  const std::string folder = temp_.root().string();
  const std::string fifo = (temp_.root() / "fifo").string();
  // Opening a pipe for reading normally blocks until a writer appears, so this case would hang if
  // the file were not recognised as a pipe first.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Sparse, so it costs no disk: a PNG signature and then more than the decoder may ever need.
  const std::string oversized = file("oversized.png", "\x89PNG\r\n\x1a\n");
  // 512 << 20 is 536,870,912 bytes; the extra one puts the file just over the limit.
  std::filesystem::resize_file(oversized, (std::uintmax_t{512} << 20) + 1);
  struct Case {
    std::string path;
    std::string error;
  };
  // A web address is looked up as an ordinary path, not fetched. The TIFF bytes carry an explicit
  // length because they contain NULs. The huge PNG declares 30000 x 30000 pixels, 3.6 GB at four
  // bytes each, but holds only a header, so the refusal has to come from the declared size.
  const Case cases[] = {
      {"https://cdn.example.com/a.png", "File not found: https://cdn.example.com/a.png"},
      {folder + "/missing.png", "File not found: " + folder + "/missing.png"},
      {folder, "Failed to read image file: Is a directory (os error 21)"},
      {fifo, "Failed to read image file: Not a regular file"},
      {"/dev/zero", "Failed to read image file: Not a regular file"},
      {oversized, "Failed to read image file: the file is larger than 512 MiB"},
      {file("empty.png", ""), "Failed to decode image: The image format could not be determined"},
      {file("scan.tif", std::string("II*\0\x08\0\0\0", 8)),
       "Failed to decode image: The image format Tiff is not supported"},
      {file("huge.png", test::make_png_header_only(30000, 30000, 6, 8)),
       "Failed to decode image: Memory limit exceeded"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(copy_image_file_to(c.path, clipboard_).error(), c.error);
  }
  EXPECT_FALSE(clipboard_.last.has_value()) << "the clipboard stays untouched";
}

TEST_F(CopyImage, ClipboardFailuresAreReported) {
  const std::string png = file("a.png", test::make_png(1, 1, 0, 8, {7}));
  clipboard_.refusal = "The clipboard is busy";
  EXPECT_EQ(copy_image_file_to(png, clipboard_).error(),
            "Failed to copy image to clipboard: The clipboard is busy");

  clipboard_.throws = true;
  auto status = copy_image_file_to(png, clipboard_);
  // The task number between the two parts can vary, so only the beginning and end of the text are
  // compared.
  EXPECT_TRUE(status.error().starts_with("Task join error: task ")) << status.error();
  EXPECT_TRUE(status.error().ends_with(" panicked with message \"clipboard exploded\"")) << status.error();
}

}  // namespace
}  // namespace tessaloom
