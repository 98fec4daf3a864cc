/*
 * Checks how times, upload names, URLs and the user's folder settings are turned into file names
 * and paths. The naming tests pass in a fixed calendar time, while the clock tests replace the
 * system clock for their own scope. The folder tests run in a temporary home, since the lookups
 * depend on HOME, XDG_CONFIG_HOME and a user-dirs.dirs file. Where a test takes the home away, it
 * does so after the checks that need it.
 */
#include "commands/folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/platform/system.hpp"
#include "support/temp_documents.hpp"

namespace tessaloom {
namespace {

using test::TempDocuments;
using test::write_file;

// Takes the numbers as people write them and shifts them to what std::tm holds: years since 1900
// and months from 0, so 2025 and 3 are stored as 125 and 2. The weekday, day of the year and
// daylight flag stay zero, so the result suits formatting by date and time digits but not by
// weekday.
std::tm moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

const std::tm kMoment = moment(2025, 3, 7, 14, 5, 9);

TEST(Stamps, ZeroPaddedLocalTime) {
  // Apart from the year, each field has one digit, so a missing leading zero would show in any
  // position.
  std::tm early = moment(2025, 1, 2, 3, 4, 5);
  EXPECT_EQ(file_stamp(early), "2025-01-02_03-04-05");
  EXPECT_EQ(day_stamp(early), "2025-01-02");
  EXPECT_EQ(generation_stamp(early), "20250102_030405");
  EXPECT_EQ(file_stamp(moment(2025, 12, 31, 23, 59, 59)), "2025-12-31_23-59-59");
}

TEST(Stamps, TakenFromTheFixedClock) {
  // The 123 nanoseconds must come out as the last digits, with zeros filling the gap: 1741356309
  // seconds become 1741356309000000123. A clock rounded to microseconds would lose them.
  auto fixed = std::chrono::system_clock::from_time_t(1741356309) + std::chrono::nanoseconds(123);
  platform::ClockOverride clock([&] { return fixed; });

  // The local time depends on the machine's time zone, so the expected stamp is computed here
  // instead of being written as a literal.
  std::time_t seconds = 1741356309;
  std::tm expected{};
  localtime_r(&seconds, &expected);
  EXPECT_EQ(file_stamp(local_time_now()), file_stamp(expected));

  auto nanos = unix_nanos();
  ASSERT_TRUE(nanos.ok());
  EXPECT_EQ(*nanos, "1741356309000000123");
}

TEST(Stamps, ClockBeforeTheEpochFailsUnixNanos) {
  // Five seconds before 1970 would be a negative count; the call has to report an error instead of
  // returning one.
  platform::ClockOverride clock([] { return std::chrono::system_clock::from_time_t(-5); });
  auto nanos = unix_nanos();
  ASSERT_FALSE(nanos.ok());
  EXPECT_TRUE(nanos.error().starts_with("Failed to read system time: ")) << nanos.error();
}

TEST(FileNames, UploadKeyTakesTheExtensionOfTheLastComponent) {
  struct Case {
    const char* file_name;
    const char* key;
  };
  // Both kinds of slash separate components, and a trailing one is dropped, so "pics\cat.png\"
  // still gives png. What follows the last dot is kept in its own case. A name whose only dot
  // comes first, such as ".env", has no extension and gets bin, while "name." has an empty one and
  // leaves the key ending in a dot.
  const Case cases[] = {
      {"photo.JPG", "2025-03-07_14-05-09_n1_42.JPG"},
      {"clip.tar.gz", "2025-03-07_14-05-09_n1_42.gz"},
      {"C:\\pics\\cat.png", "2025-03-07_14-05-09_n1_42.png"},
      {"pics/cat.png", "2025-03-07_14-05-09_n1_42.png"},
      {"pics\\cat.png\\", "2025-03-07_14-05-09_n1_42.png"},
      {"dir.d/README", "2025-03-07_14-05-09_n1_42.bin"},
      {"README", "2025-03-07_14-05-09_n1_42.bin"},
      {".env", "2025-03-07_14-05-09_n1_42.bin"},
      {"..", "2025-03-07_14-05-09_n1_42.bin"},
      {"a/.", "2025-03-07_14-05-09_n1_42.bin"},
      {"", "2025-03-07_14-05-09_n1_42.bin"},
      {"//", "2025-03-07_14-05-09_n1_42.bin"},
      {"C:", "2025-03-07_14-05-09_n1_42.bin"},
      {"name.", "2025-03-07_14-05-09_n1_42."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upload_file_key(kMoment, "n1", "42", c.file_name), c.key) << c.file_name;
  }
}

TEST(FileNames, OutputNameIsOneComponent) {
  EXPECT_EQ(output_file_name(kMoment, "node-1", "png"), "2025-03-07_14-05-09_node-1.png");
  // Slashes, colons, backslashes and NUL bytes each become one underscore, in the extension as
  // well as the node id. The dots of "p/../g" may stay, because without separators they can no
  // longer name a parent folder.
  EXPECT_EQ(output_file_name(kMoment, "a/b:c", "PNG"), "2025-03-07_14-05-09_a_b_c.PNG");
  EXPECT_EQ(output_file_name(kMoment, "x\\y", "p/../g"), "2025-03-07_14-05-09_x_y.p_.._g");
  EXPECT_EQ(output_file_name(kMoment, std::string("a\0b", 3), ""), "2025-03-07_14-05-09_a_b.");
}

TEST(FileNames, ExtensionFromUrl) {
  struct Case {
    const char* url;
    const char* expected;
  };
  // The query is cut off before the last dot is looked for, so "a.mp4?x=1.webm" gives mp4. A
  // fragment is not cut off: "png#frag" is no plain extension and gives the fallback. A dot in an
  // earlier path segment does not count, but a URL without a path yields the end of its host, here
  // "com".
  const Case cases[] = {
      {"https://cdn.example.com/x/a.PNG?size=x", "png"},
      {"https://cdn.example.com/x/a.jpeg", "jpeg"},
      {"https://cdn.example.com/x/a.png#frag", "dflt"},
      {"https://cdn.example.com/x/file", "dflt"},
      {"https://cdn.example.com/x/a.tiffxx", "dflt"},
      {"https://cdn.example.com", "com"},
      {"https://cdn.example.com/a.b/c?x.y", "dflt"},
      {"https://h/a.mp4?x=1.webm", "mp4"},
      {"https://h/a.", "dflt"},
      {"https://h/a.p-g", "dflt"},
      {"no dots here", "dflt"},
  };
  for (const auto& c : cases) EXPECT_EQ(extension_from_url(c.url, "dflt"), c.expected) << c.url;
}

TEST(FileNames, GenerationExtensionByMediaType) {
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  struct Case {
    const char* media_type;
    const char* url;
    const char* extension;
  };
  // Text gives txt whatever the URL says; image, video and audio each have their own fallback. The
  // media type is compared with case, so "Image" ends up as bin even though its URL names a png.
  const Case cases[] = {
      {"text", "https://h/a.png", "txt"},     {"image", "https://h/a.JPEG?x", "jpeg"},
      {"image", "https://h/file", "png"},     {"video", "https://h/a.webm", "webm"},
      {"video", "https://h/file", "mp4"},     {"audio", "https://h/file", "mp3"},
      {"Image", "https://h/a.png", "bin"},    {"model3d", "https://h/a.glb", "bin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(generation_file_name(kMoment, id, c.media_type, c.url),
              "20250307_140509_" + id + "." + c.extension)
        << c.media_type << " " << c.url;
  }
}

TEST(Folders, ChainBelowDocuments) {
  TempDocuments temp;
  EXPECT_EQ(*user_documents_dir(), temp.documents());
  EXPECT_EQ(*app_documents_dir(), temp.documents() / "Tessaloom");
  EXPECT_EQ(*uploads_dir(), temp.uploads());
  EXPECT_EQ(*outputs_dir(), temp.outputs());
  EXPECT_EQ(*generation_day_dir(kMoment), temp.outputs() / "2025-03-07");
  EXPECT_FALSE(std::filesystem::exists(temp.documents())) << "looking up creates nothing";

  temp.remove_home();
  EXPECT_FALSE(user_documents_dir().has_value());
  // The first lookup returns an empty optional; the ones built on it must turn that into an error
  // with the same message.
  for (const auto& result : {app_documents_dir(), uploads_dir(), outputs_dir(),
                             generation_day_dir(kMoment)}) {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Could not find documents directory");
  }
}

TEST(Folders, ResolveFileKey) {
  TempDocuments temp;
  // Joining an absolute path to a folder with std::filesystem discards the folder, so
  // "/etc/passwd" would leave uploads altogether. Backslashes and colons are refused too, although
  // Linux allows them in names.
  for (std::string key : {"a/b", "a\\b", "C:x", "x:y", "..", ".", "", "/etc/passwd"}) {
    auto path = resolve_file_key(key);
    ASSERT_FALSE(path.ok()) << key;
    EXPECT_EQ(path.error(), "Invalid file key") << key;
  }
  // The length is given because the NUL would otherwise end the literal after "a".
  EXPECT_FALSE(resolve_file_key(std::string("a\0b", 3)).ok());
  for (std::string key : {"a..b", "..a", "2025-03-07_14-05-09_n1_42.png"}) {
    auto path = resolve_file_key(key);
    ASSERT_TRUE(path.ok()) << key;
    EXPECT_EQ(*path, temp.uploads() / key);
  }

  // Without a home a good key fails on the folder but a bad key still fails as a key, which pins
  // the order of the two checks.
  temp.remove_home();
  EXPECT_EQ(resolve_file_key("good.png").error(), "Could not find documents directory");
  EXPECT_EQ(resolve_file_key("a/b").error(), "Invalid file key");
}

TEST(Folders, ExpandTilde) {
  TempDocuments temp;
  const std::string home = temp.home().string();
  struct Case {
    std::string folder;
    std::string expected;
  };
  // A tilde counts when it stands alone or is followed by either slash, and that slash is kept as
  // written. "~Videos" and "~user\x" stay as they are, so no other user's home is looked up.
  const Case cases[] = {
      {"~", home},
      {"~/Videos", home + "/Videos"},
      {"~\\Videos", home + "\\Videos"},
      {"~Videos", "~Videos"},
      {"~user\\x", "~user\\x"},
      {"", ""},
      {"/abs/~/x", "/abs/~/x"},
      {"rel/dir", "rel/dir"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand_tilde(c.folder), c.expected) << c.folder;

  temp.remove_home();
  EXPECT_EQ(expand_tilde("~\\x"), "~\\x");
  EXPECT_EQ(expand_tilde("~"), "~");
}

TEST(Folders, ExpandTildeLeavesAHomeThatIsNotUtf8) {
  TempDocuments temp;
  // The byte 0xff cannot occur in UTF-8, so expanding would produce invalid text; the input comes
  // back unchanged.
  setenv("HOME", "/tmp/bad\xff", 1);
  EXPECT_EQ(expand_tilde("~/x"), "~/x");
}

class DocumentsMapping : public ::testing::Test {
 protected:
  void write_dirs(const std::string& content) {
    write_file(temp_.config_home() / "user-dirs.dirs", content);
  }
  TempDocuments temp_;
};

TEST_F(DocumentsMapping, ReadsTheEntryAsData) {
  const std::string home = temp_.home().string();
  struct Case {
    std::string file;
    std::string expected;
  };
  // Spaces around the equals sign, the ${HOME} spelling and an escaped quote are accepted, and the
  // last of several entries wins. An absolute path needs no $HOME, but a relative or unquoted
  // value is ignored.
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home + "/Dokumente"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n  XDG_DOCUMENTS_DIR = \"${HOME}/My Docs\"\n",
       home + "/My Docs"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", home + "/a\"b"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/first\"\nXDG_DOCUMENTS_DIR=\"$HOME/second\"\n",
       home + "/second"},
      // Names the home folder itself, or is no usable entry: the usual Documents.
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"" + home + "/\"\n", home + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", home + "/Documents"},
      {"XDG_DOCUMENTS_DIR=$HOME/unquoted\n", home + "/Documents"},
      {"#XDG_DOCUMENTS_DIR=\"$HOME/Commented\"\n", home + "/Documents"},
      {"", home + "/Documents"},
      // Shell syntax stays text: nothing is run or expanded but $HOME.
      {"XDG_DOCUMENTS_DIR=\"$HOME/$(touch " + home + "/ran)\"\n", home + "/$(touch " + home +
                                                                       "/ran)"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEX/d\"\n", home + "/Documents"},
  };
  // The file changes in each round within one process, so a cached result from the round before
  // would fail here.
  for (const auto& c : cases) {
    write_dirs(c.file);
    auto documents = user_documents_dir();
    ASSERT_TRUE(documents.has_value()) << c.file;
    EXPECT_EQ(documents->string(), c.expected) << c.file;
  }
  // Had the value gone through a shell, its touch command would have created this file.
  EXPECT_FALSE(std::filesystem::exists(temp_.home() / "ran"));
}

TEST_F(DocumentsMapping, ReadAgainOnEveryCallAndDefaultConfigFolder) {
  EXPECT_EQ(*user_documents_dir(), temp_.home() / "Documents");
  write_dirs("XDG_DOCUMENTS_DIR=\"$HOME/Later\"\n");
  EXPECT_EQ(*user_documents_dir(), temp_.home() / "Later");

  // Without XDG_CONFIG_HOME the file is looked for in ~/.config.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(*user_documents_dir(), temp_.home() / "Later");
  // A configured folder without the file means the default Documents. The file in ~/.config, which
  // still names Later, must not be used as a second choice.
  setenv("XDG_CONFIG_HOME", (temp_.root() / "elsewhere").c_str(), 1);
  EXPECT_EQ(*user_documents_dir(), temp_.home() / "Documents");
}

TEST_F(DocumentsMapping, NoHomeMeansNoDocuments) {
  // This entry is absolute and could be used without a home, yet an empty or relative HOME still
  // means that there is no documents folder.
  write_dirs("XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  setenv("HOME", "", 1);
  EXPECT_FALSE(user_documents_dir().has_value());
  setenv("HOME", "relative", 1);
  EXPECT_FALSE(user_documents_dir().has_value());
}

}  // namespace
}  // namespace tessaloom
