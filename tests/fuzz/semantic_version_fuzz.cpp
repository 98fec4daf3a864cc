// Semantic versions: whatever parses prints back to a version that parses to an equal one,
// and comparing is antisymmetric.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/semantic_version.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto split = text.find('\n');
  const auto a = tessaloom::parse_semantic_version(text.substr(0, split));
  if (!a) return 0;
  const auto printed = tessaloom::parse_semantic_version(tessaloom::to_string(*a));
  if (!printed || tessaloom::compare_versions(*a, *printed) != 0) std::abort();
  if (split == std::string_view::npos) return 0;
  const auto b = tessaloom::parse_semantic_version(text.substr(split + 1));
  if (!b) return 0;
  const int ab = tessaloom::compare_versions(*a, *b), ba = tessaloom::compare_versions(*b, *a);
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
  return 0;
}
