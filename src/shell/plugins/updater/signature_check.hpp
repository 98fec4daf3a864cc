#pragma once
// Verifies an update package against the configured public key, in the format of the signature
// tool the releases are signed with: a two-line public-key file (comment, base64 of the
// Ed25519 key record) and a four-line signature file (comment, signature record, trusted
// comment, global signature over signature + trusted comment). Only the pre-hashed form
// (BLAKE2b-512 of the package) is accepted, so large packages verify while streaming.

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace tessaloom::updater {

struct PublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

// `encoded` is the standard base64 of the whole public-key file (the setting's form).
Result<PublicKey> parse_public_key(std::string_view encoded);

// The manifest's `signature` field: standard base64 of the signature file.
Result<std::string> decode_signature_field(std::string_view base64_text);

// Feed the package's bytes in order, then finish(); any mismatch is a failure.
class PackageVerifier {
 public:
  static Result<PackageVerifier> begin(const PublicKey& key, std::string_view signature_file);
  void update(std::string_view chunk);
  Status finish();

 private:
  PackageVerifier() = default;
  PublicKey key_{};
  std::array<unsigned char, crypto_sign_BYTES> signature_{};
  std::string trusted_comment_;
  std::array<unsigned char, crypto_sign_BYTES> global_signature_{};
  crypto_generichash_state hash_{};
};

// Convenience for packages held in memory.
Status verify_package(const PublicKey& key, std::string_view signature_file,
                      std::string_view package_bytes);

}  // namespace tessaloom::updater
