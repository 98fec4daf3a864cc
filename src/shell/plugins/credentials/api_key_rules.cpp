/*
 * Tests a key for emptiness, length and control characters in that order and returns the first
 * problem, worded without the key itself.
 */
#include "shell/plugins/credentials/api_key_rules.hpp"

#include <algorithm>

namespace tessaloom::shell {

std::optional<std::string> api_key_problem(std::string_view key) {
  if (key.empty()) return "expected a non-empty text";
  // The limit counts bytes, not characters: 4096 pass, 4097 fail.
  if (key.size() > kMaxApiKeyBytes) return "expected at most " + std::to_string(kMaxApiKeyBytes) + " bytes";
  const bool has_control = std::any_of(key.begin(), key.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
  if (has_control) return "expected a text without control characters";
  return std::nullopt;
}

}  // namespace tessaloom::shell
