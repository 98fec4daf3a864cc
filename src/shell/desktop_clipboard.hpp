#pragma once
// The desktop's clipboard, implemented by the shell's platform layer (GTK on Linux). Safe to
// call from any thread; the work happens on the UI thread.

#include "common/platform/clipboard.hpp"

namespace tessaloom::shell {

Clipboard& desktop_clipboard();

}  // namespace tessaloom::shell
