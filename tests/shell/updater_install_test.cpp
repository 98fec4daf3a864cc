/*
 * Builds small tar.gz packages and runs install_package on them against a folder that holds one
 * old program. Entries become an archive in memory through tar, package compresses it to a file
 * under the test's own root, and the installer gets that file with install_dir. Good packages must
 * replace the program, while bad ones must leave the folder exactly as it was, which
 * expect_untouched checks. The root is made afresh for each test and removed afterwards.
 */
#include "shell/plugins/updater/package_install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tessaloom::updater::install_package;

namespace {

// The type characters are those of ustar: '0' regular file, '1' hard link, '2' symbolic link, '3'
// character device, '5' directory.
struct Entry {
  std::string name;
  std::string content;
  char type = '0';
  unsigned mode = 0755;
};

// A minimal ustar writer, so tests can make archives that a careful tar would refuse to write.
std::string tar(const std::vector<Entry>& entries) {
  std::string out;
  for (const auto& entry : entries) {
    char header[512] = {};
    std::snprintf(header, 100, "%s", entry.name.c_str());
    // Numbers in a ustar header are zero-padded octal text at fixed offsets: mode 0755 is written
    // as "0000755", and a size of 5000 as "00000011610".
    std::snprintf(header + 100, 8, "%07o", entry.mode);
    std::snprintf(header + 108, 8, "%07o", 0);
    std::snprintf(header + 116, 8, "%07o", 0);
    std::snprintf(header + 124, 12, "%011o", static_cast<unsigned>(entry.content.size()));
    std::snprintf(header + 136, 12, "%011o", 0);
    header[156] = entry.type;
    std::memcpy(header + 257, "ustar", 6);
    std::memcpy(header + 263, "00", 2);
    // The checksum is the sum of the header's bytes with its own field counted as eight spaces, so
    // this has to come after all other fields are filled in.
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    std::snprintf(header + 148, 8, "%06o", sum);
    out.append(header, 512);
    out += entry.content;
    // Pads the content to a full 512-byte block: 11 bytes get 501 zeros. The outer remainder keeps
    // empty or exactly filled content from getting a whole extra block.
    out.append((512 - entry.content.size() % 512) % 512, '\0');
  }
  // Two zero blocks mark the end of the archive.
  out.append(1024, '\0');
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

class PackageInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    root = fs::temp_directory_path() /
           ("tl-install-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    install_dir = root / "app";
    fs::create_directories(install_dir);
    std::ofstream(install_dir / "tessaloom") << "old program";
    fs::permissions(install_dir / "tessaloom", fs::perms(0755));
  }
  void TearDown() override {
    // One test makes the folder read-only, and without write permission remove_all could not
    // delete what is in it.
    fs::permissions(install_dir, fs::perms(0755));
    fs::remove_all(root);
  }

  fs::path package(const std::string& archive) {
    auto path = root / "update.tar.gz";
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, archive.data(), static_cast<unsigned>(archive.size()));
    gzclose(file);
    return path;
  }

  // The install folder holds exactly the old program and nothing else (no staging leftovers).
  void expect_untouched() {
    EXPECT_EQ(read_file(install_dir / "tessaloom"), "old program");
    EXPECT_EQ(std::distance(fs::directory_iterator(install_dir), fs::directory_iterator()), 1);
  }

  fs::path root;
  fs::path install_dir;
};

TEST_F(PackageInstall, ReplacesTheProgramAndKeepsItExecutable) {
  // Covers a leading "./", a directory entry and a file below it, so names need not be bare to be
  // accepted.
  auto status = install_package(
      package(tar({{"./tessaloom", "new program"}, {"share/", "", '5'}, {"share/notes.txt", "n", '0', 0644}})),
      install_dir);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(read_file(install_dir / "tessaloom"), "new program");
  EXPECT_EQ(read_file(install_dir / "share/notes.txt"), "n");
  EXPECT_TRUE(::access((install_dir / "tessaloom").c_str(), X_OK) == 0);
  for (const auto& entry : fs::directory_iterator(install_dir)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".tessaloom-update", 0), std::string::npos);
  }
}

TEST_F(PackageInstall, RefusesPackagesThatWouldLeaveTheFolderOrAreNotPlainFiles) {
  struct Case { const char* why; std::vector<Entry> entries; };
  // The first case starts with a good program entry, so the old program must survive even when the
  // fault comes later in the archive. "share/../../evil" ends one level above install_dir, at root
  // / "evil", which is checked below.
  std::vector<Case> cases = {
      {"parent folder", {{"tessaloom", "new"}, {"../evil", "x"}}},
      {"absolute path", {{"/tmp/evil", "x"}}},
      {"inner parent", {{"share/../../evil", "x"}}},
      {"symlink", {{"tessaloom", "", '2'}}},
      {"hard link", {{"tessaloom", "", '1'}}},
      {"device", {{"tessaloom", "", '3'}}},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(install_package(package(tar(c.entries)), install_dir).ok()) << c.why;
    expect_untouched();
    EXPECT_FALSE(fs::exists(root / "evil")) << c.why;
  }
}

TEST_F(PackageInstall, RefusesCorruptOrTruncatedArchives) {
  std::string archive = tar({{"tessaloom", std::string(5000, 'n')}});
  // 1500 bytes hold the 512-byte header and 988 of the 5000 content bytes. The gzip layer is
  // complete, so the shortage has to be noticed while reading the tar.
  EXPECT_FALSE(install_package(package(archive.substr(0, 1500)), install_dir).ok());
  expect_untouched();
  // Byte 10 lies behind the nine letters of the name and their terminator, so the name still reads
  // the same and just the sum is off by one.
  archive[10] ^= 1;  // breaks the header checksum
  EXPECT_FALSE(install_package(package(archive), install_dir).ok());
  expect_untouched();
}

TEST_F(PackageInstall, SaysSoWhenTheInstallFolderIsNotWritable) {
  // Permission bits do not hold root back, so the refusal could not be provoked.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::permissions(install_dir, fs::perms(0555));
  auto status = install_package(package(tar({{"tessaloom", "new"}})), install_dir);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().find("is not writable"), std::string::npos);
}

}  // namespace
