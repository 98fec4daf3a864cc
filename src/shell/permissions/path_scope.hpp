#pragma once
// File scopes: path patterns such as "$DOCUMENT/Tessaloom/Outputs/**", matched against paths
// made canonical first (links followed, "." and ".." gone), component by component, so that
// neither ".." nor a symbolic link leaves a scope and "OutputsX" is not inside "Outputs".
//
// A pattern is a path variable ("$DOCUMENT") or an absolute path, optionally followed by "/"
// and components in which "*" stands for any run of characters within one component, "?" for
// one character, and a whole component "**" for any number of components (at least one when
// it ends the pattern: "X/**" is everything below X). The variable's folder is taken
// literally. A variable that is unknown or that names no folder here matches nothing.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "shell/permissions/permission_model.hpp"

namespace tessaloom {

// "DOCUMENT" -> the Documents folder; nullopt when the system names none.
using PathVariableResolver = std::function<std::optional<std::filesystem::path>(std::string_view name)>;

struct PathMatchOptions {
  // false: "*" and "**" also match names that begin with a dot.
  bool require_literal_leading_dot = false;
};

bool path_pattern_matches(std::string_view pattern, const std::filesystem::path& canonical,
                          const PathVariableResolver& variables, const PathMatchOptions& options = {});

// The canonical form of an absolute path that exists; fails for relative or missing paths.
Result<std::filesystem::path> canonical_existing_path(const std::filesystem::path& path);

// A scope of {"path": pattern} entries: a canonical path is inside when it matches an allow
// entry and no deny entry. Entries of another shape are ignored.
bool path_scope_allows(const Scope& scope, const std::filesystem::path& canonical,
                       const PathVariableResolver& variables, const PathMatchOptions& options = {});

}  // namespace tessaloom
