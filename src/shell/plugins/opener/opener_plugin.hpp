#pragma once
// The opener plug-in: open_url hands a URL inside the opener's scope to the desktop's default
// handler for its scheme (the system browser for web links). Never through a shell.

#include <functional>
#include <string>

#include "common/result.hpp"
#include "shell/plugin.hpp"

namespace tessaloom::shell {

// The platform's launch_default_for_uri (shell/platform.hpp); tests pass their own.
using UriLauncher = std::function<Status(const std::string& url)>;

Plugin make_opener_plugin(UriLauncher launcher);

}  // namespace tessaloom::shell
