/*
 * Decodes a public key and a signature file, then checks a package against them with libsodium.
 * PackageVerifier::begin does all the parsing and copies what it needs, update feeds the hash, and
 * finish checks two signatures with the same key: one over the package digest, one over the first
 * signature plus the trusted comment. The calls must come in that order, with finish once at the
 * end, because it closes the hash state.
 */
#include "shell/plugins/updater/signature_check.hpp"

#include <cstring>
#include <utility>
#include <vector>

#include "common/base64.hpp"

namespace tessaloom::updater {
namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Adds the name of the bad input to the error. The qualified call inside is needed to reach the
// shared decoder, as this function hides it.
Result<std::string> base64_decode(std::string_view text, const char* what) {
  auto bytes = tessaloom::base64_decode(text);
  if (!bytes) return Failure{std::string("Invalid ") + what + ": not base64"};
  return std::move(*bytes);
}

// The views point into text, which must outlive them. "a\r\nb\n" gives "a" and "b": a final
// newline adds no empty line, but blank lines in between are kept and so hold their position.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// sodium_init returns 0 the first time and 1 when already initialised, so repeated calls pass;
// only a negative result is a failure.
bool ensure_sodium() { return sodium_init() >= 0; }

}  // namespace

Result<PublicKey> parse_public_key(std::string_view encoded) {
  auto file = base64_decode(encoded, "update public key");
  if (!file) return file.failure();
  // Only the second line matters; the first is a comment and is not checked.
  auto lines = split_lines(*file);
  if (lines.size() < 2) return Failure{"Invalid update public key: expected two lines"};
  auto record = base64_decode(lines[1], "update public key");
  if (!record) return record.failure();
  // 2-byte algorithm tag "Ed", 8-byte key id, 32-byte key.
  if (record->size() != 42 || record->compare(0, 2, "Ed") != 0) {
    return Failure{"Invalid update public key: not an Ed25519 key"};
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), record->data() + 2, 8);
  std::memcpy(key.key.data(), record->data() + 10, 32);
  return key;
}

Result<std::string> decode_signature_field(std::string_view base64_text) {
  return base64_decode(base64_text, "update signature");
}

Result<PackageVerifier> PackageVerifier::begin(const PublicKey& key,
                                               std::string_view signature_file) {
  if (!ensure_sodium()) return Failure{"Signature check unavailable"};
  auto lines = split_lines(signature_file);
  // The count is tested first so that lines[2] and lines[3] exist. substr shortens itself on a
  // short line, which then simply fails to match.
  if (lines.size() < 4 || lines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix) {
    return Failure{"Invalid update signature: malformed signature file"};
  }
  auto record = base64_decode(lines[1], "update signature");
  if (!record) return record.failure();
  // 2 bytes of algorithm tag, 8 of key id and 64 of signature make 74.
  if (record->size() != 74) return Failure{"Invalid update signature: wrong length"};
  // The capitals matter: "ED" marks a signature over the package's hash, while the key record's
  // tag is "Ed".
  if (record->compare(0, 2, "ED") != 0) {
    return Failure{"Invalid update signature: unsupported algorithm"};
  }
  // Compared early so that a changed key gets its own message instead of a plain mismatch at the
  // end.
  if (std::memcmp(record->data() + 2, key.key_id.data(), 8) != 0) {
    return Failure{"The update was signed with a different key"};
  }
  auto global = base64_decode(lines[3], "update signature");
  if (!global) return global.failure();
  if (global->size() != crypto_sign_BYTES) {
    return Failure{"Invalid update signature: wrong length"};
  }

  PackageVerifier verifier;
  verifier.key_ = key;
  std::memcpy(verifier.signature_.data(), record->data() + 10, crypto_sign_BYTES);
  // Stored without its prefix, because the global signature covers only the text after it.
  verifier.trusted_comment_ = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::memcpy(verifier.global_signature_.data(), global->data(), crypto_sign_BYTES);
  // No key is passed, so this is a plain hash; its length must equal the digest size used in
  // finish.
  crypto_generichash_init(&verifier.hash_, nullptr, 0, crypto_generichash_BYTES_MAX);
  return verifier;
}

void PackageVerifier::update(std::string_view chunk) {
  crypto_generichash_update(&hash_, reinterpret_cast<const unsigned char*>(chunk.data()),
                            chunk.size());
}

Status PackageVerifier::finish() {
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash_final(&hash_, digest, sizeof digest);
  // The signed message is the 64-byte digest, not the package itself.
  if (crypto_sign_verify_detached(signature_.data(), digest, sizeof digest, key_.key.data()) != 0) {
    return Failure{"The update package's signature does not match"};
  }
  // The trusted comment is signed together with the package signature.
  std::string global_message(reinterpret_cast<const char*>(signature_.data()), signature_.size());
  global_message += trusted_comment_;
  if (crypto_sign_verify_detached(global_signature_.data(),
                                  reinterpret_cast<const unsigned char*>(global_message.data()),
                                  global_message.size(), key_.key.data()) != 0) {
    return Failure{"The update signature's trusted comment does not match"};
  }
  return success();
}

Status verify_package(const PublicKey& key, std::string_view signature_file,
                      std::string_view package_bytes) {
  // The whole package goes in as a single chunk; the result equals that of feeding it in pieces.
  auto verifier = PackageVerifier::begin(key, signature_file);
  if (!verifier) return verifier.failure();
  verifier->update(package_bytes);
  return verifier->finish();
}

}  // namespace tessaloom::updater
