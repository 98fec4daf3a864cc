/*
 * Matches a plug-in call against the resolved access list by key, page origin and label.
 * retained_grants searches the denied grants first and the allowed ones after, with the same
 * matching rules, so one matching denial outweighs any number of allowances. A call without a
 * matching grant is refused with the same text as a denied one.
 */
#include "shell/permissions/access_check.hpp"

#include <algorithm>

#include "common/app_origin.hpp"
#include "shell/permissions/glob.hpp"

namespace tessaloom {
namespace {

bool any_label_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob_matches(pattern, label); });
}

std::vector<ResolvedCommand> matching(const std::map<std::string, std::vector<ResolvedCommand>>& grants,
                                      std::string_view key, const CallSource& source) {
  std::vector<ResolvedCommand> out;
  const auto it = grants.find(std::string(key));
  if (it == grants.end()) return out;
  const bool local = is_local_page(source.page_origin);
  for (const auto& grant : it->second) {
    // A local grant does not serve a remote page, nor a remote grant a local one, even if its URL
    // pattern would match.
    const bool origin_ok = grant.origin == OriginRule::local
                               ? local
                               : !local && glob_matches(grant.remote_url_pattern, source.page_origin);
    // Either label is enough. An empty pattern list matches nothing, so the other list then
    // decides.
    if (origin_ok && (any_label_matches(grant.webview_patterns, source.webview_label) ||
                      any_label_matches(grant.window_patterns, source.window_label)))
      out.push_back(grant);
  }
  return out;
}

}  // namespace

bool is_local_page(std::string_view page_origin) {
  if (!page_origin.starts_with(kAppOrigin)) return false;
  // The prefix alone is not enough: the origin followed by "/index.html" is local, followed by
  // ".example" or ":81" it is not.
  const std::string_view rest = page_origin.substr(kAppOrigin.size());
  return rest.empty() || rest.front() == '/';
}

Result<std::vector<ResolvedCommand>> retained_grants(const AccessControlList& list, std::string_view key,
                                                     const CallSource& source) {
  if (!matching(list.denied_commands, key, source).empty()) return Failure{not_allowed_by_acl(key)};
  auto retained = matching(list.allowed_commands, key, source);
  if (retained.empty()) return Failure{not_allowed_by_acl(key)};
  return retained;
}

std::string not_allowed_by_acl(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

}  // namespace tessaloom
