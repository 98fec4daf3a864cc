/*
 * Decides whether a canonical path lies inside a scope by comparing it with patterns one component
 * at a time. A pattern is first turned into tokens, with a leading variable replaced by its
 * folder's canonical components; the path is split the same way, and Matcher walks both lists
 * together. A pattern that cannot be turned into tokens matches nothing. Callers must make the
 * path canonical beforehand, since the matching takes it as it stands.
 */
#include "shell/permissions/path_scope.hpp"

#include <string>
#include <system_error>
#include <vector>

#include "shell/permissions/glob.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;

// literal compares for equality and glob matches wildcards, each against one component; any_depth
// is a whole "**" and spans a run of components.
enum class TokenKind { literal, glob, any_depth };

struct Token {
  TokenKind kind;
  std::string text;
};

// Empty pieces are dropped, so "/a//b/" gives "a" and "b", and "/" gives an empty list.
std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) out.emplace_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

// The folder's canonical form (links followed where it exists), as literal tokens.
std::optional<std::vector<Token>> folder_tokens(const fs::path& folder) {
  if (!folder.is_absolute()) return std::nullopt;
  std::error_code error;
  // The paths to be matched have their links followed, so the folder must too, or a folder reached
  // through a link would never match. The weak form also accepts a folder that does not exist yet.
  const fs::path canonical = fs::weakly_canonical(folder, error);
  if (error) return std::nullopt;
  std::vector<Token> out;
  for (auto& component : components_of(canonical.native())) out.push_back({TokenKind::literal, component});
  return out;
}

// nullopt means the pattern matches nothing. An empty token list is different: "/" gives one, and
// it matches the root folder.
std::optional<std::vector<Token>> tokenize(std::string_view pattern, const PathVariableResolver& variables) {
  std::vector<Token> tokens;
  std::string_view tail;
  if (pattern.starts_with('$')) {
    const auto slash = pattern.find('/');
    // In "$DOCUMENT/a" the slash is at 9, so the name is the 8 characters after "$".
    const auto name = pattern.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
    // Calling an empty std::function would throw, so a missing resolver counts as an unknown
    // variable.
    if (name.empty() || !variables) return std::nullopt;
    const auto folder = variables(name);
    if (!folder) return std::nullopt;
    auto prefix = folder_tokens(*folder);
    if (!prefix) return std::nullopt;
    tokens = std::move(*prefix);
    tail = slash == std::string_view::npos ? std::string_view() : pattern.substr(slash + 1);
    // "$DOCUMENT" names the folder itself, but "$DOCUMENT/" is refused.
    if (slash != std::string_view::npos && tail.empty()) return std::nullopt;
  } else if (pattern.starts_with('/')) {
    tail = pattern.substr(1);
  } else {
    return std::nullopt;
  }

  std::size_t start = 0;
  // After a final slash start equals the size and the loop ends, so "/a/" reads like "/a"; the
  // doubled slash in "/a//b" gives an empty component and is refused.
  while (start < tail.size()) {
    const auto slash = tail.find('/', start);
    const auto end = slash == std::string_view::npos ? tail.size() : slash;
    const std::string_view component = tail.substr(start, end - start);
    // A canonical path holds no such component, so the whole pattern is refused.
    if (component.empty() || component == "." || component == "..") return std::nullopt;
    if (component == "**") {
      tokens.push_back({TokenKind::any_depth, {}});
    } else {
      const bool wild = component.find_first_of("*?") != std::string_view::npos;
      tokens.push_back({wild ? TokenKind::glob : TokenKind::literal, std::string(component)});
    }
    start = end + 1;
  }
  return tokens;
}

// Keeps references only, so the tokens, components and options must outlive it.
class Matcher {
 public:
  Matcher(const std::vector<Token>& tokens, const std::vector<std::string>& components,
          const PathMatchOptions& options)
      : tokens_(tokens), components_(components), options_(options) {}

  // Tells whether the tokens from index token on match exactly the components from index component
  // on, using up both lists: "/a" does not match "/a/b".
  bool match(std::size_t token, std::size_t component) const {
    if (token == tokens_.size()) return component == components_.size();
    const Token& current = tokens_[token];
    const std::size_t left = components_.size() - component;
    switch (current.kind) {
      case TokenKind::literal:
        return left > 0 && components_[component] == current.text && match(token + 1, component + 1);
      case TokenKind::glob:
        return left > 0 && wildcard_may_take(components_[component], current.text) &&
               glob_matches(current.text, components_[component]) && match(token + 1, component + 1);
      case TokenKind::any_depth: {
        const bool last = token + 1 == tokens_.size();
        for (std::size_t taken = last ? 1 : 0; taken <= left; ++taken) {
          // Only the newest name needs the test, as shorter runs have passed it already. A refused
          // name ends the search because every longer run would contain it as well.
          if (taken > 0 && !wildcard_may_take(components_[component + taken - 1], {})) return false;
          if (match(token + 1, component + taken)) return true;
        }
        return false;
      }
    }
    return false;
  }

 private:
  // With a literal leading dot required, a name beginning with "." is matched only by a
  // pattern component that itself begins with ".".
  bool wildcard_may_take(const std::string& name, std::string_view pattern) const {
    return !options_.require_literal_leading_dot || !name.starts_with('.') || pattern.starts_with('.');
  }

  const std::vector<Token>& tokens_;
  const std::vector<std::string>& components_;
  const PathMatchOptions& options_;
};

}  // namespace

bool path_pattern_matches(std::string_view pattern, const fs::path& canonical,
                          const PathVariableResolver& variables, const PathMatchOptions& options) {
  // Splitting drops the leading slash, so without this test "a/b" would be treated like "/a/b".
  if (!canonical.is_absolute()) return false;
  const auto tokens = tokenize(pattern, variables);
  if (!tokens) return false;
  const auto components = components_of(canonical.native());
  return Matcher(*tokens, components, options).match(0, 0);
}

Result<fs::path> canonical_existing_path(const fs::path& path) {
  // Tested first because fs::canonical would resolve a relative path against the current
  // directory.
  if (!path.is_absolute()) return Failure{"path must be absolute: " + path.string()};
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  if (error) return Failure{"failed to open path " + path.string() + ": " + error.message()};
  return canonical;
}

bool path_scope_allows(const Scope& scope, const fs::path& canonical, const PathVariableResolver& variables,
                       const PathMatchOptions& options) {
  auto any_matches = [&](const std::vector<ScopeEntry>& entries) {
    for (const auto& entry : entries) {
      const auto it = entry.find("path");
      if (it != entry.end() && it->is_string() &&
          path_pattern_matches(it->get_ref<const std::string&>(), canonical, variables, options))
        return true;
    }
    return false;
  };
  // A deny match outweighs any allow match, and an empty allow list lets nothing in.
  return any_matches(scope.allow) && !any_matches(scope.deny);
}

}  // namespace tessaloom
