// Plug-ins that are not built yet: named, with no commands, so a call of theirs is answered
// "Command <key> not found". Each definition goes away when its plug-in lands.
#include "shell/core_plugins.hpp"

namespace tessaloom::shell {


}  // namespace tessaloom::shell
