#pragma once
// The plug-in host's opaque window handle is a GtkWindow on this platform.

#include <gtk/gtk.h>

#include "shell/plugin.hpp"

namespace tessaloom::shell::gtk {

inline GtkWindow* gtk_window_of(NativeWindow* window) { return reinterpret_cast<GtkWindow*>(window); }
inline NativeWindow* native_window_of(GtkWindow* window) { return reinterpret_cast<NativeWindow*>(window); }

}  // namespace tessaloom::shell::gtk
