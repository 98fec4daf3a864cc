// The shell on GTK 3 and WebKitGTK: one window with one web view, the app and asset schemes,
// the IPC handler and the navigation policy. Everything that decides something lives in the
// window-free modules (ipc_bridge, app_scheme, plugin_registry); this file only adapts them.

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "common/platform/installed_program.hpp"
#include "common/settings.hpp"
#include "common/task_runtime.hpp"
#include "shell/app_scheme.hpp"
#include "shell/core_plugins.hpp"
#include "shell/page_scripts.hpp"
#include "shell/plugins/credentials/credentials_plugin.hpp"
#include "shell/shell_builder.hpp"
#include "shell/uri_scheme.hpp"

namespace tessaloom::shell {
namespace {

constexpr const char* kAppRoot = "tessaloom://localhost/";
constexpr const char* kAssetScheme = "asset";

// Queues a job on the main loop behind every job queued before it, so replies and channel
// messages reach the page in the order they were sent, whichever thread sends them.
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

std::string take_string(char* text) {
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

std::string string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string out = jsc_value_is_string(value) ? take_string(jsc_value_to_string(value)) : "";
  g_object_unref(value);
  return out;
}

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer b) { delete static_cast<std::string*>(b); },
                                             body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), nullptr);
  if (!response.content_type.empty())
    webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());
  // The header too, not only the response's type: the page's fetch() reads the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!response.content_type.empty())
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  for (const auto& [name, value] : response.headers)
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(reply, headers);
  webkit_uri_scheme_request_finish_with_response(request, reply);
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

SchemeRequest scheme_request_of(WebKitURISchemeRequest* request) {
  SchemeRequest out;
  out.uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method != nullptr ? method : "GET";
  const char* path = webkit_uri_scheme_request_get_path(request);
  out.path = path != nullptr ? path : "";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer list) {
          static_cast<decltype(out.headers)*>(list)->emplace_back(name, value);
        },
        &out.headers);
  }
  return out;
}

class GtkShell final : public PluginHost {
 public:
  GtkShell(ShellBuilder builder, AppContext context, ShellOptions options)
      : builder_(std::move(builder)), context_(std::move(context)), options_(std::move(options)) {}

  Result<int> run();

  const AppContext& context() const override { return context_; }
  Result<Channel> channel(const Json& argument) override;
  void run_on_main_thread(std::function<void()> job) override { post_to_main(std::move(job)); }
  _GtkWindow* main_window() override { return window_; }
  void exit(int code) override;
  void restart() override;

 private:
  void create_web_context();
  void create_window(const WindowSettings& settings);
  WebKitUserContentManager* create_user_content();

  static void on_app_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_ipc_message(WebKitUserContentManager*, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);

  ShellBuilder builder_;
  AppContext context_;
  ShellOptions options_;
  std::optional<IpcBridge> bridge_;
  SchemeHandler asset_handler_;
  WebKitWebContext* web_context_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  int exit_code_ = 0;
};

Result<Channel> GtkShell::channel(const Json& argument) {
  auto id = channel_id(argument);
  if (!id) return Failure{"expected an IPC channel"};
  return Channel{[this, id = *id](const Json& message) {
    std::string script = std::string(kChannelDeliveryFunction) + "(" + std::to_string(id) + "," +
                         json_quote(write_json(message)) + ")";
    post_to_main([this, script = std::move(script)] {
      if (web_view_ == nullptr) return;
      webkit_web_view_evaluate_javascript(web_view_, script.c_str(), -1, nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    });
  }};
}

void GtkShell::exit(int code) {
  post_to_main([this, code] {
    exit_code_ = code;
    gtk_main_quit();
  });
}

void GtkShell::restart() {
  std::vector<char*> argv;
  // The path taken at load: after an update /proc/self/exe names the replaced, deleted file,
  // and starting that would bring the old version back.
  const auto& installed = platform::installed_program_path();
  std::string self = installed ? installed->string() : "/proc/self/exe";
  argv.push_back(self.data());
  for (std::size_t i = 1; i < options_.arguments.size(); ++i)
    argv.push_back(options_.arguments[i].data());
  argv.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                     &error)) {
    g_printerr("failed to restart the application: %s\n", error->message);
    g_error_free(error);
  }
  exit(0);
}

void GtkShell::on_app_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto response = serve_app_asset(*shell->context_.assets, path != nullptr ? path : "");
  if (!response) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not Found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  finish_scheme_request(request,
                        SchemeResponse{200, std::string(response->content_type),
                                       std::move(response->body), {}});
}

void GtkShell::on_asset_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  g_object_ref(request);
  spawn_blocking([handler = shell->asset_handler_, request, data = scheme_request_of(request)] {
    SchemeResponse response = handler(data);
    post_to_main([request, response = std::move(response)]() mutable {
      finish_scheme_request(request, std::move(response));
      g_object_unref(request);
    });
  });
}

gboolean GtkShell::on_ipc_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  BridgeMessage call;
  if (jsc_value_is_object(message)) {
    call.key = string_property(message, "key");
    call.cmd = string_property(message, "cmd");
    call.args = string_property(message, "args");
  }
  JSCContext* js = jsc_value_get_context(message);
  g_object_ref(js);
  webkit_script_message_reply_ref(reply);
  const char* uri = webkit_web_view_get_uri(shell->web_view_);
  shell->bridge_->handle(uri != nullptr ? uri : "", call, [reply, js](std::string envelope) {
    post_to_main([reply, js, envelope = std::move(envelope)] {
      GBytes* bytes = g_bytes_new_static(envelope.data(), envelope.size());
      JSCValue* value = jsc_value_new_string_from_bytes(js, bytes);
      g_bytes_unref(bytes);
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    });
  });
  return TRUE;
}

gboolean GtkShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // The window never leaves the app origin; outside links go through the opener.
      if (uri == nullptr || !is_app_origin(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                     gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->context_.identity.name.c_str());
  const auto& v = shell->context_.identity.version;
  webkit_application_info_set_version(info, static_cast<guint64>(v.major),
                                      static_cast<guint64>(v.minor),
                                      static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                     return static_cast<GtkShell*>(data)->web_view_;
                   }),
                   self);
}

void GtkShell::create_web_context() {
  const std::string& id = context_.config.identifier;
  std::string data_dir = std::string(g_get_user_data_dir()) + "/" + id;
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + id;
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  for (const char* scheme : {"tessaloom", kAssetScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(web_context_, "tessaloom", &GtkShell::on_app_request,
                                         this, nullptr);
  asset_handler_ = make_asset_protocol_handler(context_);
  webkit_web_context_register_uri_scheme(web_context_, kAssetScheme, &GtkShell::on_asset_request,
                                         this, nullptr);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started",
                     G_CALLBACK(&GtkShell::on_automation_started), this);
  }
}

WebKitUserContentManager* GtkShell::create_user_content() {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const char* app_pages[] = {"tessaloom://localhost/*", nullptr};
  auto add_script = [&](std::string_view source) {
    std::string text(source);
    WebKitUserScript* script = webkit_user_script_new(
        text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  add_script(ipc_bridge_script(builder_.launch_key, page_settings(current_settings())));
  if (builder_.plugins.has("opener")) add_script(opener_link_script());
  if (builder_.plugins.has("dialog")) add_script(dialog_page_script());
  if (g_getenv("TESSALOOM_STARTUP_PROBE") != nullptr) {
    add_script(startup_probe_script());
    g_signal_connect(content, "script-message-received::startupProbe",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, gpointer) {
                       g_printerr("[startup] first render\n");
                     }),
                     nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "startupProbe");
  }
  g_signal_connect(content, "script-message-with-reply-received::ipc",
                   G_CALLBACK(&GtkShell::on_ipc_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);
  return content;
}

void GtkShell::create_window(const WindowSettings& settings) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, settings.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(settings.width),
                              static_cast<int>(settings.height));
  GdkGeometry limits{};
  int hints = 0;
  if (settings.min_width || settings.min_height) {
    limits.min_width = static_cast<int>(settings.min_width.value_or(0));
    limits.min_height = static_cast<int>(settings.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (settings.max_width || settings.max_height) {
    limits.max_width = static_cast<int>(settings.max_width.value_or(G_MAXINT));
    limits.max_height = static_cast<int>(settings.max_height.value_or(G_MAXINT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0)
    gtk_window_set_geometry_hints(window_, nullptr, &limits, static_cast<GdkWindowHints>(hints));
  if (settings.x && settings.y)
    gtk_window_move(window_, static_cast<int>(*settings.x), static_cast<int>(*settings.y));
  else if (settings.center)
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window_, settings.resizable);
  gtk_window_set_decorated(window_, settings.decorations);
  gtk_window_set_deletable(window_, settings.closable);
  gtk_window_set_keep_above(window_, settings.always_on_top);
  gtk_window_set_keep_below(window_, settings.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window_, settings.skip_taskbar);
  gtk_window_set_accept_focus(window_, settings.focus);
  if (settings.maximized) gtk_window_maximize(window_);
  if (settings.fullscreen) gtk_window_fullscreen(window_);

  const WindowIcon& icon = context_.default_window_icon;
  if (icon.rgba != nullptr) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba->data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                 icon.width, icon.height, icon.width * 4, nullptr,
                                                 nullptr);
    gtk_window_set_default_icon(pixbuf);
    gtk_window_set_icon(window_, pixbuf);
    g_object_unref(pixbuf);
  }
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<GtkShell*>(self)->web_view_ = nullptr;
                     static_cast<GtkShell*>(self)->window_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);

  WebKitSettings* web_settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(web_settings, !settings.javascript_disabled);
  webkit_settings_set_enable_developer_extras(web_settings, settings.devtools.value_or(false));
  webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(web_settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(web_settings, TRUE);

  WebKitUserContentManager* content = create_user_content();
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                           "user-content-manager", content, "settings",
                                           web_settings, "is-controlled-by-automation",
                                           options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_unref(web_settings);
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), this);
  // The page (or an automation client) closing the view closes the window, and so the app.
  g_signal_connect(web_view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     auto* shell = static_cast<GtkShell*>(self);
                     if (shell->window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(shell->window_));
                   }),
                   this);
  // Closing the window first asks the page to close, so its unload handlers run (the canvas
  // writes its pending edits there); the view's "close" then destroys the window. A page that
  // does not answer in time is closed anyway.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget* window, GdkEvent*, gpointer self) -> gboolean {
                     auto* shell = static_cast<GtkShell*>(self);
                     if (shell->web_view_ == nullptr) return FALSE;
                     webkit_web_view_try_close(shell->web_view_);
                     g_timeout_add_seconds_full(
                         G_PRIORITY_DEFAULT, 2,
                         +[](gpointer widget) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(widget));
                           return G_SOURCE_REMOVE;
                         },
                         g_object_ref(window), g_object_unref);
                     return TRUE;
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));

  // "index.html" is the origin's root document; loading the root keeps the page's router at "/".
  std::string url = settings.url == "index.html" ? kAppRoot : kAppRoot + settings.url;
  webkit_web_view_load_uri(web_view_, url.c_str());
  if (settings.visible) gtk_widget_show_all(GTK_WIDGET(window_));
  if (settings.focus) gtk_window_present(window_);
}

Result<int> GtkShell::run() {
  // The window's class is the app identifier, which the desktop entry names as StartupWMClass,
  // so the desktop matches the running window to its launcher and icon.
  g_set_prgname(context_.config.identifier.c_str());
  gdk_set_program_class(context_.config.identifier.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return Failure{"failed to initialize GTK (no display)"};
  builder_.plugins.add(make_app_plugin());
  builder_.plugins.add(make_credentials_plugin());
  if (Status status = builder_.plugins.initialise_all(*this, context_.config.plugins); !status)
    return status.failure();
  bridge_.emplace(builder_.launch_key, context_.config.windows.front().label,
                  [authority = context_.authority](const PluginCommandRequest& request) {
                    return check_plugin_command(*authority, request);
                  },
                  builder_.plugins, *this, builder_.invoke_handler);
  create_web_context();
  create_window(context_.config.windows.front());
  gtk_main();
  if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
  return exit_code_;
}

}  // namespace

Result<int> build_and_run(ShellBuilder builder, AppContext context, ShellOptions options) {
  if (context.config.windows.empty()) return Failure{"no window configured"};
  // The shell lives for the rest of the process: plug-ins and worker threads may hold it.
  auto* shell = new GtkShell(std::move(builder), std::move(context), std::move(options));
  return shell->run();
}

}  // namespace tessaloom::shell
