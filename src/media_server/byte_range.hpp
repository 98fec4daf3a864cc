#pragma once
// Evaluates a Range header value against a file size. Only one range is served; values that
// cannot be used fall back to the whole file rather than failing the request.

#include <cstdint>
#include <string_view>
#include <variant>

namespace tessaloom {

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // included
  std::uint64_t length() const { return last - first + 1; }
  bool operator==(const ByteRange&) const = default;
};

struct NoRange {
  bool operator==(const NoRange&) const = default;
};
struct UnsatisfiableRange {
  bool operator==(const UnsatisfiableRange&) const = default;
};

using RangeOutcome = std::variant<NoRange, UnsatisfiableRange, ByteRange>;

RangeOutcome evaluate_byte_range(std::string_view value, std::uint64_t file_size);

}  // namespace tessaloom
