/*
 * Checks the reading of keys and signatures and the verification of a package, using files made by
 * minisign itself. The fixture signs one package, and each test passes on the originals or changes
 * one part to see which error comes back. Verification is tried both in one call and in pieces
 * through PackageVerifier.
 */
#include "shell/plugins/updater/signature_check.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/base64.hpp"
#include "support/scratch_folder.hpp"

namespace fs = std::filesystem;
using tessaloom::base64_encode;
using tessaloom::testing::file_bytes;
using namespace tessaloom::updater;

namespace {

// A key pair and a signed package made with the release signing tool itself.
class SignedPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    make_key("key");
    make_key("other");
    package = std::string(100000, 'x') + "payload";
    std::ofstream(dir / "pkg.tar.gz", std::ios::binary) << package;
    // The -t text becomes the trusted comment, which carries a signature of its own. A later test
    // alters its timestamp.
    ASSERT_EQ(scratch.sh("minisign -S -s key.key -m pkg.tar.gz -t 'timestamp:1\tfile:pkg.tar.gz'"), 0);
    signature = file_bytes(dir / "pkg.tar.gz.minisig");
  }
    void make_key(const std::string& name) {
    ASSERT_EQ(scratch.sh("minisign -G -W -p " + name + ".pub -s " + name + ".key"), 0);
  }
  // Uses EXPECT because gtest's ASSERT macros cannot return from a function that has a result.
  PublicKey key(const std::string& name) {
    auto parsed = parse_public_key(base64_encode(file_bytes(dir / (name + ".pub"))));
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
    return parsed.value();
  }

  tessaloom::testing::ScratchFolder scratch{"tl-sig"};
  const fs::path& dir = scratch.path();
  std::string package;
  std::string signature;
};

TEST_F(SignedPackage, AcceptsThePackageItsKeySigned) {
  auto decoded = decode_signature_field(base64_encode(signature));
  ASSERT_TRUE(decoded.ok());
  auto result = verify_package(key("key"), *decoded, package);
  EXPECT_TRUE(result.ok()) << result.error();

  // Streaming in uneven chunks gives the same verdict.
  auto verifier = PackageVerifier::begin(key("key"), signature);
  ASSERT_TRUE(verifier.ok());
  // The package has 100007 bytes, so this makes 24 full chunks of 4099 and a last one of 1631,
  // which substr shortens by itself. The odd size keeps chunk edges away from round block limits.
  for (size_t at = 0; at < package.size(); at += 4099) {
    verifier->update(std::string_view(package).substr(at, 4099));
  }
  EXPECT_TRUE(verifier->finish().ok());
}

TEST_F(SignedPackage, RefusesTamperedPackagesSignaturesAndOtherKeys) {
  std::string tampered = package;
  // Byte 500 was an 'x', so the content changes while the length stays the same.
  tampered[500] = 'y';
  EXPECT_EQ(verify_package(key("key"), signature, tampered).error(),
            "The update package's signature does not match");

  EXPECT_EQ(verify_package(key("other"), signature, package).error(),
            "The update was signed with a different key");

  std::string forged_comment = signature;
  // The new text is as long as the old, 11 characters, and the package's own signature is
  // untouched. Only the check of the trusted comment can fail.
  forged_comment.replace(forged_comment.find("timestamp:1"), 11, "timestamp:2");
  EXPECT_EQ(verify_package(key("key"), forged_comment, package).error(),
            "The update signature's trusted comment does not match");

  EXPECT_FALSE(verify_package(key("key"), "not a signature", package).ok());
  EXPECT_FALSE(parse_public_key("!!!").ok());
  // This is valid base64, but the key line decodes to three bytes, far too few for a key.
  EXPECT_FALSE(parse_public_key(base64_encode("untrusted comment: x\nAAAA\n")).ok());
}

TEST(SignatureField, DecodesOnlyStrictStandardBase64) {
  // Each slash stands for 63, six one bits, so four of them make 24 one bits or three 0xFF bytes.
  EXPECT_EQ(decode_signature_field("////").value(), "\xff\xff\xff");
  // Bytes above 0x7F are not "/", and the URL-safe alphabet, blanks and missing padding are refused.
  for (const char* bad : {"\x80\x80\x80\x80", "//\xff/", "__-_", "//// ", "//\n//", "//8",
                          "//9="}) {
    EXPECT_EQ(decode_signature_field(bad).error(), "Invalid update signature: not base64") << bad;
    EXPECT_FALSE(parse_public_key(bad).ok()) << bad;
  }
}

}  // namespace
