// The reference for the start-up benchmark: the least a WebKitGTK program does to show the same
// embedded page from a custom scheme (one window, one web view, the scheme, the same probe).
// No media server, plug-ins, IPC bridge or configuration thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/app_scheme.hpp"
#include "shell/page_scripts.hpp"

namespace {

// Filled by main before the scheme is registered, and read by serve for each request.
tessaloom::shell::EmbeddedAssetTable table;

void serve(WebKitURISchemeRequest* request, gpointer) {
  auto response = tessaloom::shell::serve_app_asset(table, webkit_uri_scheme_request_get_path(request));
  // WebKit reads the body after this function has returned, so it is moved to the heap. The bytes
  // object points into that string without copying it and deletes it when its last reference goes.
  auto* body = new std::string(std::move(response->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer b) { delete static_cast<std::string*>(b); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  std::string type(response->content_type);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                   type.c_str());
  // Drops only the references made here. The request holds the stream and the stream holds the
  // bytes, so the body lives until WebKit is done with it.
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  table = tessaloom::shell::generated_embedded_asset_table();
  // A folder of its own under the user's data directory keeps this program's website data apart
  // from that of other programs.
  std::string data = std::string(g_get_user_data_dir()) + "/startup-reference";
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Registered before the page loads, so that WebKit treats the custom scheme as a secure origin
  // and allows cross-origin requests to it under CORS rules.
  webkit_security_manager_register_uri_scheme_as_secure(security, "tessaloom");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tessaloom");
  webkit_web_context_register_uri_scheme(context, "tessaloom", serve, nullptr, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string probe(tessaloom::shell::startup_probe_script());
  // Injected at document start, so the probe is in place before the page's own scripts run, and
  // only in the top frame, so an embedded frame cannot report a render.
  WebKitUserScript* script = webkit_user_script_new(probe.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                    nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The signal is connected before the handler is registered below, so a message cannot arrive
  // while nobody is listening.
  g_signal_connect(content, "script-message-received::startupProbe",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, gpointer) {
                     g_printerr("[startup] first render\n");
                   }),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "startupProbe");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The context and the content manager can be set only while the view is being constructed, hence
  // g_object_new with properties. Without them the view would have neither the scheme nor the
  // probe.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tessaloom://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
