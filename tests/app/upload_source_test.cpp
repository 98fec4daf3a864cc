/*
 * Runs allowed_upload_source over real files, links and unreachable paths. What decides is where a
 * path leads once links and ".." are resolved: inside the Documents folder, or to a file
 * remembered from the dialog. A missing file is reported as such inside Documents, but outside it
 * gets the plain refusal.
 */
#include "app/upload_source.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/picked_paths.hpp"
#include "support/temp_documents.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;

TEST(UploadSource, OnlyFilesInsideDocumentsOrChosenInTheDialog) {
  test::TempDocuments temp;
  const fs::path inside = temp.documents() / "clips/a.mp4";
  test::write_file(inside, "a");
  test::write_file(temp.documents() / ".hidden.mp4", "h");
  test::write_file(temp.root() / "outside.mp4", "o");
  test::write_file(temp.root() / "chosen.mp4", "c");
  // The folder name merely begins with Documents, which a check by text prefix would take for the
  // real one.
  test::write_file(temp.home() / "Documents-x/b.mp4", "b");
  fs::create_symlink(temp.root() / "outside.mp4", temp.documents() / "link-out.mp4");
  fs::create_symlink(inside, temp.root() / "link-in.mp4");
  shell::remember_picked_path(temp.root() / "chosen.mp4");

  struct Case {
    fs::path path;
    std::string expected;  // the allowed path, or the failure text
  };
  const std::string refused = kUploadSourceRefused;
  const Case cases[] = {
      {inside, inside.string()},
      {temp.documents() / ".hidden.mp4", (temp.documents() / ".hidden.mp4").string()},
      {temp.root() / "chosen.mp4", (temp.root() / "chosen.mp4").string()},
      {temp.root() / "link-in.mp4", inside.string()},  // a link to a file inside
      {temp.documents() / "sub/../clips/a.mp4", inside.string()},
      {temp.documents() / "missing.mp4", "Source file not found"},
      {temp.root() / "outside.mp4", refused},
      {temp.documents() / "link-out.mp4", refused},  // a link inside that leads out
      {temp.documents() / "../../outside.mp4", refused},
      {temp.home() / "Documents-x/b.mp4", refused},
      {temp.root() / "missing-outside.mp4", refused},  // outside: not even probed
      {"/etc/shadow", refused},
      {"/proc/self/environ", refused},
      {"relative/a.mp4", refused},
  };
  for (const auto& c : cases) {
    auto allowed = allowed_upload_source(c.path.string());
    // One column serves both outcomes: the resolved path when allowed, otherwise the failure text.
    EXPECT_EQ(allowed ? allowed->string() : allowed.error(), c.expected) << c.path;
  }
  // The length keeps the NUL in the string. Cut off there, the path would name the existing file
  // and be allowed.
  EXPECT_EQ(allowed_upload_source(inside.string() + std::string("\0x", 2)).error(), "Source file not found");

  temp.remove_home();
  // The dialog's choice does not depend on Documents, so it still holds once the home folder is
  // gone.
  EXPECT_EQ(allowed_upload_source(inside.string()).error(), refused) << "no Documents folder: only chosen files";
  EXPECT_TRUE(allowed_upload_source((temp.root() / "chosen.mp4").string()));
}

}  // namespace
}  // namespace tessaloom
