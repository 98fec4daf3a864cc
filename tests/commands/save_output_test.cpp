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

const auto kFixedTime = std::chrono::system_clock::from_time_t(1741356309);

std::string stamp() {
  std::time_t seconds = 1741356309;
  std::tm local{};
  localtime_r(&seconds, &local);
  return file_stamp(local);
}

// Runs the test body with the process's current folder set to `folder`.
class CurrentFolder {
 public:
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
  platform::ClockOverride clock_{[] { return kFixedTime; }};
};

TEST_F(SaveOutput, WritesIntoOutputsByDefault) {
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
  const Case cases[] = {
      {"n", "PNG", stamp() + "_n.PNG"},
      {"n", "", stamp() + "_n."},
      {"../../x", "png", stamp() + "_.._.._x.png"},
      {"a", "/../../evil", stamp() + "_a._.._.._evil"},
  };
  for (const auto& c : cases) {
    auto saved = save_output_to_disk({c.node_id, c.extension, "", std::nullopt});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->file_name, c.name);
    EXPECT_EQ(fs::path(saved->absolute_path).parent_path(), temp_.outputs());
  }
  EXPECT_EQ(list_folder(temp_.root()), std::vector<std::string>{"home"});
}

TEST_F(SaveOutput, ASecondSaveInTheSameSecondGetsItsOwnName) {
  auto first = save_output_to_disk({"n", "txt", "Zmlyc3Q=", std::nullopt});
  auto second = save_output_to_disk({"n", "txt", "c2Vjb25k", std::nullopt});
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(second->file_name, stamp() + "_n-2.txt");
  EXPECT_EQ(read_file(first->absolute_path), "first");
  EXPECT_EQ(read_file(second->absolute_path), "second");
}

TEST_F(SaveOutput, CallerChosenFolders) {
  auto home = save_output_to_disk({"n", "bin", "QQ==", "~/Exports/new/deep"});
  ASSERT_TRUE(home.ok()) << home.error();
  EXPECT_EQ(fs::path(home->absolute_path).parent_path(), temp_.home() / "Exports/new/deep");

  CurrentFolder here(temp_.root());
  auto relative = save_output_to_disk({"n", "rel", "QQ==", "exports"});
  ASSERT_TRUE(relative.ok());
  EXPECT_EQ(relative->absolute_path, "exports/" + relative->file_name);
  EXPECT_EQ(read_file(temp_.root() / "exports" / relative->file_name), "A");

  auto current = save_output_to_disk({"n", "cur", "QQ==", ""});
  ASSERT_TRUE(current.ok());
  EXPECT_EQ(current->absolute_path, current->file_name);
  EXPECT_EQ(read_file(temp_.root() / current->file_name), "A");

  // A named folder needs no Documents folder.
  temp_.remove_home();
  EXPECT_TRUE(save_output_to_disk({"n", "x", "", "exports"}).ok());
  EXPECT_EQ(save_output_to_disk({"n", "x", "", std::nullopt}).error(),
            "Could not find documents directory");
}

TEST_F(SaveOutput, Failures) {
  auto bad = save_output_to_disk({"n", "png", "QQ", std::nullopt});
  EXPECT_EQ(bad.error(), "Failed to decode base64: Invalid padding");
  EXPECT_TRUE(fs::is_directory(temp_.outputs())) << "the folder comes first";
  EXPECT_TRUE(list_folder(temp_.outputs()).empty());

  write_file(temp_.root() / "plain-file", "");
  auto folder = save_output_to_disk({"n", "png", "", (temp_.root() / "plain-file/sub").string()});
  EXPECT_EQ(folder.error(), "Failed to create output directory: Not a directory (os error 20)");

  auto nul = save_output_to_disk({"n", "png", "", std::string("out\0put", 7)});
  EXPECT_TRUE(nul.error().starts_with("Failed to create output directory: ")) << nul.error();

  auto unwritable = save_output_to_disk({"n", "png", "QQ==", "/proc"});
  EXPECT_TRUE(unwritable.error().starts_with("Failed to write file: ")) << unwritable.error();

  if (geteuid() != 0) {
    fs::create_directories(temp_.root() / "locked");
    fs::permissions(temp_.root() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    auto locked = save_output_to_disk({"n", "png", "", (temp_.root() / "locked").string()});
    EXPECT_EQ(locked.error(), "Failed to write file: Permission denied (os error 13)");
  }
}

}  // namespace
}  // namespace tessaloom
