#pragma once
// What an API key may be before it goes to the keyring: a key with a control character (a NUL
// would be cut short by some readers) or of megabytes is no key a service hands out.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaloom::shell {

inline constexpr std::size_t kMaxApiKeyBytes = 4096;

// Why the key cannot be stored, or nothing when it can.
std::optional<std::string> api_key_problem(std::string_view key);

}  // namespace tessaloom::shell
