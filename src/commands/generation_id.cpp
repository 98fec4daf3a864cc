/*
 * Turns 16 random bytes into UUID text, overwriting the six bits that the format fixes.
 */
#include "commands/generation_id.hpp"

#include <array>
#include <cstdint>

#include "common/platform/system.hpp"

namespace tessaloom {

std::string new_generation_id() {
  std::array<std::uint8_t, 16> bytes{};
  platform::random_bytes(bytes.data(), bytes.size());
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits: 32 digits and 4 dashes
    // fill the reserved 36.
    if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
    id.push_back(kHex[bytes[i] >> 4]);
    id.push_back(kHex[bytes[i] & 0x0F]);
  }
  return id;
}

}  // namespace tessaloom
