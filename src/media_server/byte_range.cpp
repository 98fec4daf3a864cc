/*
 * Turns a Range value and a file size into inclusive byte positions, an unsatisfiable answer or no
 * range. Both positions are parsed before any is compared with the size, so a malformed value
 * never counts as unsatisfiable.
 */
#include "media_server/byte_range.hpp"

#include <optional>

namespace tessaloom {
namespace {

// An unsigned decimal that fits in 64 bits, optionally led by one "+".
std::optional<std::uint64_t> parse_position(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so value * 10 + digit cannot wrap.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

RangeOutcome evaluate_byte_range(std::string_view value, std::uint64_t file_size) {
  static constexpr std::string_view kUnit = "bytes=";
  if (!value.starts_with(kUnit)) return NoRange{};
  value.remove_prefix(kUnit.size());

  auto dash = value.find('-');
  std::string_view first_text = value.substr(0, dash);
  std::string_view second_text = dash == std::string_view::npos ? std::string_view{} : value.substr(dash + 1);
  if (first_text.empty() && second_text.empty()) return NoRange{};

  std::optional<std::uint64_t> first, second;
  if (!first_text.empty() && !(first = parse_position(first_text))) return NoRange{};
  // A list such as "bytes=0-1,5-6" ends here, because "1,5-6" is not a number.
  if (!second_text.empty() && !(second = parse_position(second_text))) return NoRange{};

  if (first) {
    if (second && *second < *first) return NoRange{};
    if (*first >= file_size) return UnsatisfiableRange{};
    // For 10 bytes, "5-99" and "5-" both give 5 to 9; first < file_size keeps the subtraction from
    // wrapping.
    std::uint64_t last = second && *second < file_size ? *second : file_size - 1;
    return ByteRange{*first, last};
  }

  // Only the suffix form gets here, so second is set: "-500" gives 500 to 999 of 1000 bytes, and 0
  // to 199 of 200.
  std::uint64_t suffix = *second;
  if (suffix == 0) return UnsatisfiableRange{};
  if (file_size == 0) return NoRange{};
  return ByteRange{suffix <= file_size ? file_size - suffix : 0, file_size - 1};
}

}  // namespace tessaloom
