/*
 * Parses version text into numbers, pre-release identifiers and build text, writes it back, and
 * ranks two versions. Parsing takes the text apart from its end: the build after "+", then the
 * pre-release after "-", then the three numbers, and a part that does not fit gives nullopt. The
 * ranking relies on the parser having refused leading zeros.
 */
#include "common/semantic_version.hpp"

#include <charconv>

namespace tessaloom {
namespace {

std::optional<unsigned long long> parse_number(std::string_view text) {
  // "0" is a number, "01" is not.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  unsigned long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "3x" is refused by the end test;
  // a number too large for the type is refused by the error code.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_numeric(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Identifiers hold only ASCII letters, digits and hyphens, and are never empty.
bool is_identifier(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-') return false;
  }
  return true;
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    auto end = text.find(separator, start);
    // For the last part end is npos, and the huge length is clipped to the rest of the text.
    // "a..b" gives an empty middle part, and an empty text gives one empty part.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  std::string build;
  // The build goes first because it may hold hyphens: in "1.2.3+a-b" the "-" must not start a
  // pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    build = std::string(text.substr(plus + 1));
    for (const auto& identifier : split(build, '.')) {
      if (!is_identifier(identifier)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  std::string_view core = text;
  std::string_view pre;
  // The first hyphen separates; later ones belong to the identifiers, as in "1.0.0-a-b".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    pre = text.substr(dash + 1);
    // Without this test "1.2.3-" would pass as the release 1.2.3.
    if (pre.empty()) return std::nullopt;
  }
  auto numbers = split(core, '.');
  if (numbers.size() != 3) return std::nullopt;
  SemanticVersion version;
  auto major = parse_number(numbers[0]), minor = parse_number(numbers[1]),
       patch = parse_number(numbers[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  version.build = std::move(build);
  if (!pre.empty()) {
    version.pre_release = split(pre, '.');
    for (const auto& identifier : version.pre_release) {
      if (!is_identifier(identifier)) return std::nullopt;
      // A numeric identifier with a leading zero would rank by its digits in two ways.
      if (is_numeric(identifier) && identifier.size() > 1 && identifier[0] == '0') {
        return std::nullopt;
      }
    }
  }
  return version;
}

std::string to_string(const SemanticVersion& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  for (std::size_t i = 0; i < version.pre_release.size(); ++i) {
    text += (i == 0 ? "-" : ".") + version.pre_release[i];
  }
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  auto three_way = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = three_way(a.major, b.major)) return c;
  if (int c = three_way(a.minor, b.minor)) return c;
  if (int c = three_way(a.patch, b.patch)) return c;
  // A release ranks above any of its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // With a release on the left and a pre-release on the right this compares true with false and
    // gives 1; two releases give 0.
    return three_way(a.pre_release.empty(), b.pre_release.empty());
  }
  for (size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i) {
    const auto& x = a.pre_release[i];
    const auto& y = b.pre_release[i];
    bool x_numeric = is_numeric(x), y_numeric = is_numeric(y);
    int c;
    if (x_numeric && y_numeric) {
      // Compared as text, so long numbers cannot overflow. "9" ranks below "10" by its length;
      // equal lengths compare digit by digit.
      c = x.size() != y.size() ? three_way(x.size(), y.size()) : three_way(x, y);
    } else if (x_numeric != y_numeric) {
      c = x_numeric ? -1 : 1;  // numeric identifiers rank lower
    } else {
      c = three_way(x, y);
    }
    if (c) return c;
  }
  // With the shared identifiers equal, the longer list ranks higher: "alpha" comes before
  // "alpha.1".
  return three_way(a.pre_release.size(), b.pre_release.size());
}

}  // namespace tessaloom
