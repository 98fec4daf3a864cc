#pragma once
// The opener's URL scope: {"url": pattern} entries, globs over the whole URL text in which
// "*" stands for any run of characters, "/" included ("https://*" admits every https URL).

#include <string_view>

#include "shell/permissions/permission_model.hpp"

namespace tessaloom {

// Inside when the URL matches an allow entry and no deny entry. URLs holding control
// characters or spaces are never inside: they are not URLs a link can carry.
bool url_scope_allows(const Scope& scope, std::string_view url);

}  // namespace tessaloom
