/*
 * Each job moves to the heap, runs once from an idle source on the main loop and is deleted along
 * with that source.
 */
#include "shell/gtk/main_loop.hpp"

#include <glib.h>

namespace tessaloom::shell::gtk {

void post_to_main(std::function<void()> job) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(job)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tessaloom::shell::gtk
