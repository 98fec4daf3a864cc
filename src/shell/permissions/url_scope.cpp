/*
 * Decides whether a URL falls inside a scope: unsuitable text is refused first, then one matcher
 * runs over the allow and the deny entries, and a deny match outweighs an allow match.
 */
#include "shell/permissions/url_scope.hpp"

#include <algorithm>

#include "shell/permissions/glob.hpp"

namespace tessaloom {

bool url_scope_allows(const Scope& scope, std::string_view url) {
  const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
  if (url.empty() || !plain) return false;
  auto any_matches = [&](const std::vector<ScopeEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(), [&](const ScopeEntry& entry) {
      const auto it = entry.find("url");
      return it != entry.end() && it->is_string() && glob_matches(it->get_ref<const std::string&>(), url);
    });
  };
  return any_matches(scope.allow) && !any_matches(scope.deny);
}

}  // namespace tessaloom
