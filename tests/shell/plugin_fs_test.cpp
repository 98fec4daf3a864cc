// The file-system plug-in's read commands inside the granted scope ($DOCUMENT and below).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "common/output_folders.hpp"
#include "shell/core_plugins.hpp"
#include "support/fake_plugin_host.hpp"
#include "support/temp_documents.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using shell::PluginReply;

class FsPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp_.documents() / "Tessaloom/Uploads");
    fs::create_directories(temp_.documents() / "sub");
    // The explicit length 4 is needed because the first byte is NUL: built from the bare literal,
    // the string would be empty.
    test::write_file(temp_.documents() / "Tessaloom/Uploads/clip.bin", std::string("\0\1\2\xff", 4));
    test::write_file(temp_.documents() / ".hidden", "dot");
    // Seven bytes: "caf", the two-byte é, a space and a lone 0xff that is not valid UTF-8. The
    // text and size checks below depend on this.
    test::write_file(temp_.documents() / "note.txt", "caf\xc3\xa9 \xff");
    test::write_file(temp_.root() / "outside.txt", "secret");
    fs::create_symlink(temp_.root() / "outside.txt", temp_.documents() / "link-out.txt");
    fs::create_symlink(temp_.documents() / "note.txt", temp_.documents() / "sub/link-in.txt");
    // This folder lies outside the scope and is there to catch a check that compares paths as bare
    // text prefixes, without regard to where a folder name ends.
    fs::create_directories(temp_.root() / "DocumentsX");
    test::write_file(temp_.root() / "DocumentsX/x.txt", "x");
    // With the setting off, the scope's "**" also matches names that begin with a dot, such as
    // .hidden.
    ASSERT_TRUE(plugin_.initialise(host_, Json{{"requireLiteralLeadingDot", false}}).ok());
  }

  // A missing answer is recorded as a test failure and replaced by a failure reply, so callers can
  // read kind and body without checking for an empty optional.
  PluginReply call(std::string_view command, const fs::path& path) {
    auto reply = testing::call_plugin_command(plugin_, command, Json{{"path", path.string()}}, host_, scopes_);
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(PluginReply{PluginReply::Kind::failure, "no answer"});
  }

  test::TempDocuments temp_;
  testing::FakePluginHost host_;
  shell::Plugin plugin_ = shell::make_fs_plugin();
  // What the permission check hands the plug-in for the window "main".
  shell::CommandScopes scopes_{{Json{{"path", "$DOCUMENT"}}, Json{{"path", "$DOCUMENT/**"}}}, {}};
};

TEST_F(FsPlugin, ReadFileAnswersBytesInsideTheScopeOnly) {
  const auto bytes = call("read_file", temp_.documents() / "Tessaloom/Uploads/clip.bin");
  EXPECT_EQ(bytes.kind, PluginReply::Kind::bytes);
  EXPECT_EQ(bytes.body, std::string("\0\1\2\xff", 4));
  EXPECT_EQ(call("read_file", temp_.documents() / ".hidden").body, "dot");
  EXPECT_EQ(call("read_file", temp_.documents() / "sub/link-in.txt").kind, PluginReply::Kind::bytes);

  // Each path must be refused for where it ends up, not for how it is spelled: link-out.txt has a
  // name inside the scope but a target outside, and "sub/../.." climbs out. The missing file
  // outside gets the same answer as an existing one, so the reply does not tell whether it exists.
  const fs::path refused[] = {
      temp_.root() / "outside.txt",
      temp_.documents() / "link-out.txt",
      temp_.documents() / "sub/../../outside.txt",
      temp_.root() / "DocumentsX/x.txt",
      "/etc/hostname",
      temp_.root() / "missing-outside.txt",
  };
  for (const auto& path : refused) {
    const auto reply = call("read_file", path);
    EXPECT_EQ(reply.kind, PluginReply::Kind::failure) << path;
    // The message repeats the path as it was asked for, with ".." left in and links not resolved.
    EXPECT_EQ(reply.body, "forbidden path: " + path.string()) << path;
  }
  EXPECT_THAT(call("read_file", "relative/note.txt").body, HasSubstr("must be absolute"));
  // Inside the scope the real cause comes through, unlike the uniform refusal above.
  EXPECT_THAT(call("read_file", temp_.documents() / "missing.txt").body, HasSubstr("No such file"));
  EXPECT_THAT(call("read_file", temp_.documents() / "sub").body, HasSubstr("not a regular file"));
}

TEST_F(FsPlugin, ReadsResultsSavedInAChosenOutputFolder) {
  // A result saved outside Documents is read like one inside, so it can be wired into a node.
  const fs::path day = temp_.home() / "Renders" / "2026-12-17";
  test::write_file(day / "a.png", "png");
  test::write_file(temp_.home() / "Renders" / "beside.png", "beside");
  // The same path is refused before the folder is remembered and read afterwards, with neither a
  // new initialise nor changed scopes, so the plug-in has to look at remembered folders while it
  // runs. The grant covers the day folder but not its parent, hence beside.png stays refused.
  EXPECT_EQ(call("read_file", day / "a.png").kind, PluginReply::Kind::failure);
  ASSERT_TRUE(remember_output_folder(day).ok());
  EXPECT_EQ(call("read_file", day / "a.png").body, "png");
  EXPECT_EQ(call("read_file", temp_.home() / "Renders" / "beside.png").kind, PluginReply::Kind::failure);
}

TEST_F(FsPlugin, ReadFileRefusesAtOnceWhatItCannotReadWhole) {
  // A FIFO would block the open for ever; a sparse file claims more than is read into memory.
  const fs::path fifo = temp_.documents() / "pipe.mp4";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(call("read_file", fifo).body, "not a regular file: " + fifo.string());
  EXPECT_EQ(call("read_text_file", fifo).body, "not a regular file: " + fifo.string());

  const fs::path huge = temp_.documents() / "huge.mp4";
  test::write_file(huge, "");
  // One byte over the limit: 512 << 20 is 536870912. Resizing sets the length without writing that
  // much data.
  fs::resize_file(huge, (std::uintmax_t{512} << 20) + 1);
  EXPECT_THAT(call("read_file", huge).body, HasSubstr("larger than 536870912 bytes"));

  // A NUL would cut the path short to a file that is in scope.
  const auto cut = testing::call_plugin_command(
      plugin_, "read_file", Json{{"path", (temp_.documents() / "note.txt").string() + std::string("\0.mp4", 5)}},
      host_, scopes_);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->kind, PluginReply::Kind::failure);
  EXPECT_EQ(cut->body, "path must not hold a NUL character");
}

TEST_F(FsPlugin, LiteralLeadingDotSettingIsApplied) {
  // Initialising the same plug-in again replaces the setting made in SetUp. Now "**" no longer
  // matches .hidden, while ordinary names still pass.
  ASSERT_TRUE(plugin_.initialise(host_, Json{{"requireLiteralLeadingDot", true}}).ok());
  EXPECT_EQ(call("read_file", temp_.documents() / ".hidden").kind, PluginReply::Kind::failure);
  EXPECT_EQ(call("read_file", temp_.documents() / "note.txt").kind, PluginReply::Kind::bytes);
}

TEST_F(FsPlugin, CheapReadCommands) {
  // The body is a JSON string, quotes included. The valid é is kept and the lone 0xff becomes
  // U+FFFD, the bytes ef bf bd.
  EXPECT_EQ(call("read_text_file", temp_.documents() / "note.txt").body, "\"caf\xc3\xa9 \xef\xbf\xbd\"");
  EXPECT_EQ(call("exists", temp_.documents() / "note.txt").body, "true");
  // A missing parent folder still gives a plain false, but a path outside the scope is a failure
  // rather than true or false.
  EXPECT_EQ(call("exists", temp_.documents() / "missing/deeper.txt").body, "false");
  EXPECT_EQ(call("exists", temp_.root() / "outside.txt").kind, PluginReply::Kind::failure);

  const auto stat = Json::parse(call("stat", temp_.documents() / "note.txt").body);
  EXPECT_EQ(stat["isFile"], true);
  EXPECT_EQ(stat["size"], 7);
  // lstat describes the link itself. stat is refused for link-out.txt below because its target
  // lies outside the scope.
  const auto lstat = Json::parse(call("lstat", temp_.documents() / "sub/link-in.txt").body);
  EXPECT_EQ(lstat["isSymlink"], true);
  EXPECT_EQ(call("stat", temp_.documents() / "link-out.txt").kind, PluginReply::Kind::failure);

  const auto listing = Json::parse(call("read_dir", temp_.documents() / "sub").body);
  // The entry describes the link and not its target: isFile is false although note.txt is a
  // regular file.
  EXPECT_EQ(listing, (Json::array({Json{{"name", "link-in.txt"}, {"isDirectory", false}, {"isFile", false},
                                        {"isSymlink", true}}})));
  EXPECT_EQ(call("read_dir", temp_.root()).kind, PluginReply::Kind::failure);
}

}  // namespace
}  // namespace tessaloom
