#pragma once
// Semantic versions (major.minor.patch, optional pre-release, build metadata ignored) and
// their precedence.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaloom {

struct SemanticVersion {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release
  std::string build;                     // metadata after "+"; never affects ordering
};

// "1.2.3", "v1.2.3", "1.2.3-beta.2+build.7". Otherwise as Semantic Versioning 2.0.0 reads it:
// identifiers of [0-9A-Za-z-], none empty, numeric pre-release identifiers without leading zeros.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);
// "major.minor.patch[-pre][+build]".
std::string to_string(const SemanticVersion& version);
// <0, 0, >0 by semantic-version precedence.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace tessaloom
