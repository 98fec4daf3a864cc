// The release tool and the updater must agree: what tools/release/make-update writes is a feed
// the updater selects, a signature it verifies and a package it installs.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/base64.hpp"
#include "shell/plugins/updater/package_install.hpp"
#include "shell/plugins/updater/signature_check.hpp"
#include "shell/plugins/updater/update_manifest.hpp"
#include "support/scratch_folder.hpp"

namespace fs = std::filesystem;
using namespace tessaloom;
using namespace tessaloom::updater;
using tessaloom::testing::file_bytes;

namespace {

// Gives each test a scratch folder with an installed old program, a new one to release and a key
// pair without a password. The tests run the real make-update script there and judge it by its
// exit status and by what it leaves in out.
class ReleaseTool : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "installed");
    std::ofstream(dir / "installed/tessaloom") << "old program";
    std::ofstream(dir / "build-tessaloom") << "#!/bin/sh\necho new program\n";
    // The script refers to the program by path and the updater must install something that can
    // run, so the file gets its execute bit here. The test below looks for that bit on the
    // installed copy.
    fs::permissions(dir / "build-tessaloom", fs::perms::owner_all);
    ASSERT_EQ(scratch.sh("minisign -G -W -p release.pub -s release.key"), 0);
  }
    // The source folder is a string literal joined at compile time, and the quotes keep a path
    // with spaces in one piece. The arguments reach the shell as they are, so a caller must quote
    // its own values. Returns the exit status, 0 for success.
    int make_update(const std::string& arguments) {
    return scratch.sh("'" TESSALOOM_SOURCE_DIR "/tools/release/make-update' " + arguments);
  }

  tessaloom::testing::ScratchFolder scratch{"tl-release"};
  const fs::path& dir = scratch.path();
};

TEST_F(ReleaseTool, MakesAFeedAndPackageTheUpdaterVerifiesAndInstalls) {
  // The notes hold line breaks, markup and double quotes, which must survive being written as JSON
  // and parsed again. The base URL ends in a slash, and the download URL expected below has no
  // doubled one.
  ASSERT_EQ(make_update("--program build-tessaloom --version 0.2.0 --secret-key release.key "
                        "--public-key release.pub "
                        "--base-url https://downloads.example.com/releases/ --out out "
                        "--notes 'Faster canvas\n\n<b>Bold</b> \"quotes\"' "
                        "--pub-date 2026-12-01T00:00:00Z"),
            0);
  auto feed = file_bytes(dir / "out/latest.json");
  auto selected = select_update(feed, "0.1.3");
  ASSERT_TRUE(selected.ok()) << selected.error();
  ASSERT_TRUE(selected->has_value());
  const auto& update = **selected;
  EXPECT_EQ(update.version, "0.2.0");
  EXPECT_EQ(update.date, "2026-12-01T00:00:00Z");
  EXPECT_EQ(update.body, "Faster canvas\n\n<b>Bold</b> \"quotes\"");
  EXPECT_EQ(update.download_url,
            "https://downloads.example.com/releases/tessaloom-0.2.0-linux-x86_64.tar.gz");

  auto package_file = dir / "out/tessaloom-0.2.0-linux-x86_64.tar.gz";
  // The key goes in as the base64 of the whole public-key file, the same form the plug-in is
  // configured with.
  auto key = parse_public_key(base64_encode(file_bytes(dir / "release.pub")));
  ASSERT_TRUE(key.ok()) << key.error();
  auto signature = decode_signature_field(update.signature);
  ASSERT_TRUE(signature.ok()) << signature.error();
  // install_package below receives only a path and a folder, with no key or signature, so
  // verification is a separate step that has to come before it.
  auto verified = verify_package(*key, *signature, file_bytes(package_file));
  ASSERT_TRUE(verified.ok()) << verified.error();

  auto installed = install_package(package_file, dir / "installed");
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(file_bytes(dir / "installed/tessaloom"), file_bytes(dir / "build-tessaloom"));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "installed/tessaloom").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
}

TEST_F(ReleaseTool, SignsOnlyWithThePartnerOfTheProgramsBuiltInKey) {
  // A program carries its key as the base64 of the public-key file among its other bytes.
  ASSERT_EQ(scratch.sh("minisign -G -W -p other.pub -s other.key"), 0);
  // The shell's printf turns \000 into a zero byte, which sets the key apart from the bytes around
  // it. The -w0 keeps the base64 on one line, since a wrapped key would not be one unbroken run.
  ASSERT_EQ(scratch.sh("{ printf 'code\\000'; base64 -w0 release.pub; printf '\\000more'; } > keyed-program"
                       " && chmod +x keyed-program"),
            0);
  // No --public-key is given here, so the key has to be found inside the program itself.
  const std::string rest = " --version 0.2.0 --base-url https://d.example --out out";
  // The program carries the release key, so a signature by the other key would be refused by every
  // installed copy.
  EXPECT_NE(make_update("--program keyed-program --secret-key other.key" + rest), 0);
  EXPECT_FALSE(fs::exists(dir / "out/latest.json"));
  EXPECT_NE(make_update("--program build-tessaloom --secret-key release.key" + rest), 0)
      << "a program without the key";
  // Naming a public key explicitly does not help when it is not the partner of the secret key.
  EXPECT_NE(make_update("--program build-tessaloom --secret-key release.key --public-key other.pub" + rest), 0);
  EXPECT_FALSE(fs::exists(dir / "out/latest.json"));
  // The accepted case comes last because it leaves latest.json behind, which would spoil the
  // checks above that no feed exists.
  EXPECT_EQ(make_update("--program keyed-program --secret-key release.key" + rest), 0);
  EXPECT_TRUE(fs::exists(dir / "out/latest.json"));
}

TEST_F(ReleaseTool, RefusesWhatTheUpdaterCouldNotUse) {
  struct Case { const char* why; std::string arguments; };
  const std::string base = "--program build-tessaloom --secret-key release.key --public-key release.pub --out out ";
  // The cases share one out folder, so a feed written by any of them would also fail the checks of
  // those that follow.
  for (const auto& c : {
           // A semantic version needs three numbers, and "2" has one.
           Case{"not a semantic version", base + "--version 2 --base-url https://d.example"},
           Case{"plain http off loopback", base + "--version 0.2.0 --base-url http://d.example"},
           Case{"missing key", "--program build-tessaloom --secret-key none.key --out out "
                               "--version 0.2.0 --base-url https://d.example"},
           Case{"missing program", "--program nothing --secret-key release.key --out out "
                                   "--version 0.2.0 --base-url https://d.example"},
       }) {
    EXPECT_NE(make_update(c.arguments), 0) << c.why;
    EXPECT_FALSE(fs::exists(dir / "out/latest.json")) << c.why;
  }
}

}  // namespace
