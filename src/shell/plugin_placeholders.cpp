// Plug-ins (and the local-file protocol) that are not built yet: named, with no commands, so a call of theirs is answered
// "Command <key> not found". Each definition goes away when its plug-in lands.
#include "shell/core_plugins.hpp"
#include "shell/uri_scheme.hpp"

namespace tessaloom::shell {


SchemeHandler make_asset_protocol_handler(const AppContext&) {
  return [](const SchemeRequest&) { return SchemeResponse{403, "text/plain", "Forbidden", {}}; };
}

}  // namespace tessaloom::shell
