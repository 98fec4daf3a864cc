// What the dialog plug-in reads from a call before it shows anything.

#include <gtest/gtest.h>

#include "shell/plugins/dialog/dialog_options.hpp"

namespace tessaloom {
namespace {

TEST(DialogOptions, FileDialogOptions) {
  // The settings sit under "options", beside whatever else the call carries. "JPG" must come back
  // with its case kept, since matching either case is left to extension_pattern.
  const auto read = read_file_dialog_options(shell::PluginArgs(Json::parse(R"({"options": {
      "multiple": true, "directory": false, "title": "Choose media", "defaultPath": "/home/u",
      "filters": [{"name": "Images", "extensions": ["png", "JPG"]}, {"name": "All", "extensions": ["*"]}]}})"), "open"));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(read->multiple);
  EXPECT_FALSE(read->directory);
  EXPECT_EQ(read->title, "Choose media");
  EXPECT_EQ(read->default_path, "/home/u");
  ASSERT_EQ(read->filters.size(), 2u);
  EXPECT_EQ(read->filters[0].name, "Images");
  EXPECT_EQ(read->filters[0].extensions, (std::vector<std::string>{"png", "JPG"}));

  // A call without "options" is not an error: it reads as a single-choice dialog without filters.
  const auto none = read_file_dialog_options(shell::PluginArgs(Json::object(), "open"));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->multiple);
  EXPECT_TRUE(none->filters.empty());

  // Each text breaks one shape: options that is no object, a string for a flag, filters that is no
  // array, an empty extension, a number as title. None may fall back to a default.
  for (const char* bad : {R"({"options": 3})", R"({"options": {"multiple": "yes"}})",
                          R"({"options": {"filters": {"name": "x"}}})",
                          R"({"options": {"filters": [{"name": "x", "extensions": [""]}]}})",
                          R"({"options": {"title": 5}})"}) {
    EXPECT_FALSE(read_file_dialog_options(shell::PluginArgs(Json::parse(bad), "open")).ok()) << bad;
  }
}

TEST(DialogOptions, MessageDialogOptions) {
  const auto read = read_message_dialog_options(shell::PluginArgs(
      Json::parse(R"({"message": "Delete 3 items?", "title": "Gallery", "kind": "warning", "okLabel": "Delete"})"),
      "ask"));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->message, "Delete 3 items?");
  EXPECT_EQ(read->title, "Gallery");
  EXPECT_EQ(read->kind, MessageKind::warning);
  EXPECT_EQ(read->ok_label, "Delete");
  EXPECT_FALSE(read->cancel_label.has_value());
  // A missing kind means info, whereas the unknown kind "fatal" below is refused.
  EXPECT_EQ(read_message_dialog_options(shell::PluginArgs(Json{{"message", "x"}}, "message"))->kind, MessageKind::info);
  for (const char* bad : {R"({})", R"({"message": 1})", R"({"message": "x", "kind": "fatal"})"})
    EXPECT_FALSE(read_message_dialog_options(shell::PluginArgs(Json::parse(bad), "message")).ok()) << bad;
}

TEST(DialogOptions, ExtensionPatternsIgnoreLetterCase) {
  // Each letter becomes a bracket pair of both cases, and a digit stays as it is. A lone "*"
  // passes through whole, but a star inside a longer extension is escaped, so "a*" matches a
  // literal star.
  EXPECT_EQ(extension_pattern("png"), "*.[pP][nN][gG]");
  EXPECT_EQ(extension_pattern("mp4"), "*.[mM][pP]4");
  EXPECT_EQ(extension_pattern("*"), "*");
  EXPECT_EQ(extension_pattern("a*"), "*.[aA]\\*");
}

}  // namespace
}  // namespace tessaloom
