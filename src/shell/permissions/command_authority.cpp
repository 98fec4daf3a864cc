/*
 * Holds a resolved access list and answers from it which grants let a call through and which
 * global scope a plug-in has. check settles once whether the page is local, then searches the
 * denied grants before the allowed ones, so a matching denial refuses the call whatever else is
 * granted. No method here changes the list.
 */
#include "shell/permissions/command_authority.hpp"

#include <algorithm>

#include "shell/permissions/glob.hpp"

namespace tessaloom {
namespace {

std::vector<ResolvedCommand> matching(const std::map<std::string, std::vector<ResolvedCommand>>& grants,
                                      std::string_view key, const CallSource& source, bool local) {
  std::vector<ResolvedCommand> out;
  const auto it = grants.find(std::string(key));
  if (it == grants.end()) return out;
  for (const auto& grant : it->second) {
    // The two kinds of grant exclude each other: a local page needs a local grant, and a remote
    // page a remote grant whose URL pattern matches.
    const bool origin_ok = grant.origin == OriginRule::local
                               ? local
                               : !local && glob_matches(grant.remote_url_pattern, source.page_url);
    auto label_matches = [](const std::vector<std::string>& patterns, const std::string& label) {
      return std::any_of(patterns.begin(), patterns.end(),
                         [&](const std::string& pattern) { return glob_matches(pattern, label); });
    };
    // A match on either label suffices; an empty pattern list matches nothing.
    if (origin_ok && (label_matches(grant.webview_patterns, source.webview_label) ||
                      label_matches(grant.window_patterns, source.window_label)))
      out.push_back(grant);
  }
  return out;
}

}  // namespace

bool is_local_page(std::string_view page_url) {
  constexpr std::string_view origin = "tessaloom://localhost";
  if (!page_url.starts_with(origin)) return false;
  // What follows the origin must be nothing or a path, so a longer host name or a port that merely
  // begins with the same text is not local.
  const std::string_view rest = page_url.substr(origin.size());
  return rest.empty() || rest.front() == '/';
}

CommandAuthority::CommandAuthority(AccessControlList list) : list_(std::move(list)) {}

Result<std::vector<ResolvedCommand>> CommandAuthority::check(std::string_view key,
                                                             const CallSource& source) const {
  const bool local = is_local_page(source.page_url);
  if (!matching(list_.denied_commands, key, source, local).empty()) return Failure{not_allowed_by_acl(key)};
  auto retained = matching(list_.allowed_commands, key, source, local);
  if (retained.empty()) return Failure{not_allowed_by_acl(key)};
  return retained;
}

const Scope& CommandAuthority::global_scope(std::string_view plugin) const {
  // Static, so that the reference returned for a plug-in without a scope stays valid after the
  // call. A found scope is a reference into list_ and lives only as long as this object.
  static const Scope none;
  const auto it = list_.global_scopes.find(std::string(plugin));
  return it == list_.global_scopes.end() ? none : it->second;
}

std::string not_allowed_by_acl(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

std::string command_not_found(std::string_view key) { return "Command " + std::string(key) + " not found"; }

}  // namespace tessaloom
