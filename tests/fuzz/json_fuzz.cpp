// The strict JSON parser and writer: any bytes parse or fail cleanly, and what parses writes
// out as text that parses again to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = tessaloom::parse_json_strict(text, 127);
  if (!parsed) return 0;
  const std::string written = tessaloom::write_json(*parsed);
  auto again = tessaloom::parse_json_strict(written, 127);
  if (!again || *again != *parsed) std::abort();
  (void)tessaloom::describe_json_value(*parsed);
  return 0;
}
