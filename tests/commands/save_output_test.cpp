/*
 * Checks how `save_output_to_disk` names, places and writes a decoded file, and which requests it
 * refuses. The fixture gives each test temporary folders and a fixed clock, so full file names can
 * be predicted. The order of the steps matters to the results: the extension is checked before a
 * folder is made, and the folder is made before the base64 is decoded. Most refusals are therefore
 * checked twice, by the exact failure text and by listing the folders to see what was left behind.
 */
#include "commands/save_output_commands.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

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

// The same number of seconds is repeated in `stamp()`, and the two must be changed together.
const auto kFixedTime = std::chrono::system_clock::from_time_t(1741356309);

// Goes through local time, so the expected name follows the time zone of the machine and is not
// written out as a fixed string.
std::string stamp() {
  std::time_t seconds = 1741356309;
  std::tm local{};
  localtime_r(&seconds, &local);
  return file_stamp(local);
}

// Runs the test body with the process's current folder set to `folder`.
class CurrentFolder {
 public:
  // The old folder is read before the change, and the destructor restores it even when a fatal
  // assertion leaves the test early. The current folder belongs to the whole process, so later
  // tests would otherwise inherit it.
  explicit CurrentFolder(const fs::path& folder) : saved_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~CurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

class SaveOutput : public ::testing::Test {
 protected:
  TempDocuments temp_;
  // Holds the time still, which makes the stamps exact and puts every save of a test in the same
  // second.
  platform::ClockOverride clock_{[] { return kFixedTime; }};
};

TEST_F(SaveOutput, WritesIntoOutputsByDefault) {
  // `QUJD` is base64 for `ABC`, and without a folder the file goes to the default outputs folder.
  auto saved = save_output_to_disk({"node-1", "png", "QUJD", std::nullopt});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved->file_name, stamp() + "_node-1.png");
  EXPECT_EQ(saved->absolute_path, (temp_.outputs() / saved->file_name).string());
  EXPECT_EQ(read_file(saved->absolute_path), "ABC");
}

TEST_F(SaveOutput, NamesKeepTheCallersExtensionAndStayInTheFolder) {
  struct Case {
    const char* node_id;
    const char* extension;
    std::string name;
  };
  // Slashes in the node id become underscores while dots stay, so `../../x` turns into the
  // harmless single name `.._.._x`. The extension keeps its case, although `PNG` has to pass the
  // same check as `png`.
  const Case cases[] = {
      {"n", "PNG", stamp() + "_n.PNG"},
      {"../../x", "png", stamp() + "_.._.._x.png"},
      {"a/b", "txt", stamp() + "_a_b.txt"},
  };
  for (const auto& c : cases) {
    // Empty base64 is valid input and gives an empty file.
    auto saved = save_output_to_disk({c.node_id, c.extension, "", std::nullopt});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->file_name, c.name);
    EXPECT_EQ(fs::path(saved->absolute_path).parent_path(), temp_.outputs());
  }
  // A path that climbed out of the outputs folder would leave a second entry here.
  EXPECT_EQ(list_folder(temp_.root()), std::vector<std::string>{"home"});
}

TEST_F(SaveOutput, OnlyMediaAndTextExtensionsAreWritten) {
  // The whole extension has to match. `png.desktop` and `png/x` start with an accepted one and are
  // still refused, and so are `svg` and `html`.
  for (const char* extension : {"", "desktop", "sh", "so", "html", "svg", "/../../evil", "png/x",
                                "png.desktop", "exe"}) {
    auto saved = save_output_to_disk({"n", extension, "QQ==", std::nullopt});
    EXPECT_EQ(saved.error(), "Failed to write file: only media and text extensions are saved")
        << extension;
  }
  EXPECT_EQ(list_folder(temp_.root()), std::vector<std::string>{"home"}) << "no folder is made";
}

TEST_F(SaveOutput, ASecondSaveInTheSameSecondGetsItsOwnName) {
  auto first = save_output_to_disk({"n", "txt", "Zmlyc3Q=", std::nullopt});
  auto second = save_output_to_disk({"n", "txt", "c2Vjb25k", std::nullopt});
  ASSERT_TRUE(first.ok() && second.ok());
  // The counter starts at 2 and goes before the extension, so the first file keeps its plain name
  // and its contents.
  EXPECT_EQ(second->file_name, stamp() + "_n-2.txt");
  EXPECT_EQ(read_file(first->absolute_path), "first");
  EXPECT_EQ(read_file(second->absolute_path), "second");
}

TEST_F(SaveOutput, CallerChosenFoldersInsideHomeOrDocuments) {
  // Documents elsewhere than the home folder counts as well.
  write_file(temp_.config_home() / "user-dirs.dirs",
             "XDG_DOCUMENTS_DIR=\"" + (temp_.root() / "docs").string() + "\"\n");
  // This folder lies beside the home folder, so it is accepted only because the file written above
  // names it as Documents.
  fs::create_directories(temp_.root() / "docs");
  // Folders that don't exist yet are created, several levels deep if needed. The third and fifth
  // entries name the same folder in the same second, so the last save also relies on the counter
  // in the name.
  for (const auto& folder :
       {std::string("~/Exports/new/deep"), std::string("~"), (temp_.home() / "Exports").string(),
        (temp_.root() / "docs/Out").string(), (temp_.home() / "Exports/").string()}) {
    auto saved = save_output_to_disk({"n", "png", "QQ==", folder});
    ASSERT_TRUE(saved.ok()) << folder << ": " << saved.error();
    const fs::path written(saved->absolute_path);
    EXPECT_TRUE(written.is_absolute()) << saved->absolute_path;
    EXPECT_EQ(read_file(written), "A") << folder;
  }
}

TEST_F(SaveOutput, RefusesFoldersOutsideHomeOrDocumentsOrHidden) {
  fs::create_directories(temp_.root() / "outside");
  fs::create_directories(temp_.config_home());
  // Both links lie inside home by name but lead elsewhere, one outside it and one into a hidden
  // folder. Checking the path's text alone would let them through.
  fs::create_symlink(temp_.root() / "outside", temp_.home() / "link-out");
  fs::create_symlink(temp_.config_home(), temp_.home() / "link-config");
  // With home as the current folder, `exports` would land inside it if relative paths were
  // resolved, so its refusal shows that they are not.
  CurrentFolder here(temp_.home());
  const std::string home = temp_.home().string();
  // `home + "-x"` begins with the same characters as home but is a different folder, so a plain
  // prefix comparison is not enough. The string with the null byte is built with its length of 11;
  // without it the text would end at `~/Exports`, which is an accepted folder.
  for (const auto& folder :
       {std::string("exports"), std::string(""), std::string("./Exports"), std::string("~/.config/autostart"),
        home + "/.local/share", home + "/Exports/../.config", std::string("~/../outside"),
        (temp_.root() / "outside").string(), home + "-x", std::string("/tmp"), std::string("~/link-out/x"),
        std::string("~/link-config/autostart"), std::string("~/Exports\0x", 11), std::string("~x/y")}) {
    auto saved = save_output_to_disk({"n", "png", "QQ==", folder});
    EXPECT_EQ(saved.error(),
              "Failed to create output directory: the folder must be an absolute path inside the home or "
              "Documents folder, with no hidden folder in it")
        << folder;
  }
  // These three entries were made by the test itself, so no refused folder was created on the way.
  EXPECT_EQ(list_folder(temp_.home()), (std::vector<std::string>{".config", "link-config", "link-out"}));
  EXPECT_TRUE(list_folder(temp_.root() / "outside").empty());
  EXPECT_TRUE(list_folder(temp_.config_home()).empty());

  // Without a home folder no named folder can be inside it.
  temp_.remove_home();
  EXPECT_FALSE(save_output_to_disk({"n", "png", "", "~/Exports"}).ok());
  EXPECT_EQ(save_output_to_disk({"n", "png", "", std::nullopt}).error(), "Could not find documents directory");
}

TEST_F(SaveOutput, Failures) {
  // `QQ` lacks the `==` that would complete it.
  auto bad = save_output_to_disk({"n", "png", "QQ", std::nullopt});
  EXPECT_EQ(bad.error(), "Failed to decode base64: Invalid padding");
  EXPECT_TRUE(fs::is_directory(temp_.outputs())) << "the folder comes first";
  EXPECT_TRUE(list_folder(temp_.outputs()).empty());

  write_file(temp_.home() / "plain-file", "");
  // A folder can't be created below a plain file, and the system's own error is passed on after
  // the prefix.
  auto folder = save_output_to_disk({"n", "png", "", (temp_.home() / "plain-file/sub").string()});
  EXPECT_EQ(folder.error(), "Failed to create output directory: Not a directory (os error 20)");

  // Root is not held back by permission bits, so the save would succeed and the expectation would
  // be wrong.
  if (geteuid() != 0) {
    fs::create_directories(temp_.home() / "locked");
    // The folder exists and can be entered but not written to. Making the folder therefore
    // succeeds, and the failure comes from the writing step with its own prefix.
    fs::permissions(temp_.home() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    auto locked = save_output_to_disk({"n", "png", "", (temp_.home() / "locked").string()});
    EXPECT_EQ(locked.error(), "Failed to write file: Permission denied (os error 13)");
  }
}

}  // namespace
}  // namespace tessaloom
