// The shell on GTK 3 and WebKitGTK: one window with one web view, the app and asset schemes,
// the IPC handler and the navigation policy. Everything that decides something lives in the
// window-free modules (ipc_bridge, app_scheme, plugin_registry); this file only adapts them.

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "common/platform/installed_program.hpp"
#include "common/platform/memory.hpp"
#include "common/settings.hpp"
#include "common/task_runtime.hpp"
#include "shell/app_scheme.hpp"
#include "shell/gl_renderer.hpp"
#include "shell/gtk/gl_probe.hpp"
#include "shell/gtk/g_owned.hpp"
#include "shell/gtk/main_loop.hpp"
#include "shell/gtk/native_window.hpp"
#include "shell/gtk/scheme_adapter.hpp"
#include "shell/page_scripts.hpp"
#include "shell/platform.hpp"
#include "shell/shell_builder.hpp"
#include "shell/uri_scheme.hpp"
#include "shell/web_process_recovery.hpp"

namespace tessaloom::shell {
namespace {

constexpr const char* kAppRoot = "tessaloom://localhost/";
constexpr const char* kAssetScheme = "asset";

using gtk::GBytesPtr;
using gtk::GErrorPtr;
using gtk::GObjectRef;
using gtk::GShared;
using gtk::post_to_main;

using MessageReplyRef = GShared<WebKitScriptMessageReply, webkit_script_message_reply_ref,
                                webkit_script_message_reply_unref>;
using UserScriptPtr = gtk::GOwned<WebKitUserScript, webkit_user_script_unref>;
using ApplicationInfoPtr = gtk::GOwned<WebKitApplicationInfo, webkit_application_info_unref>;

// Hands freed heap back to the system a moment after a large call, once for calls close together.
// Main thread only.
void return_memory_after_a_moment() {
  // Set while a timer waits, so three large calls within the delay start one timer, not three. It
  // is static because g_timeout_add takes a plain C function, which cannot capture.
  static bool pending = false;
  if (pending) return;
  pending = true;
  g_timeout_add(
      kReturnMemoryDelayMs,
      [](gpointer) -> gboolean {
        pending = false;
        platform::return_free_memory_to_system();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// The whole string, NULs included: a C string would end at the first one.
std::string string_property(JSCValue* object, const char* name) {
  auto value = GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  // A missing property comes back as undefined and so gives the same empty text as a number would;
  // callers cannot tell either from a string that is really empty.
  if (!jsc_value_is_string(value.get())) return "";
  GBytesPtr bytes(jsc_value_to_string_as_bytes(value.get()));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data != nullptr ? std::string(data, size) : std::string();
}

// Ties GTK, WebKit and the plug-ins together. run() starts the plug-ins, then makes the bridge,
// the web context and the window, and stays in the main loop until exit() or the window's end.
// Signal handlers and queued jobs hold a plain pointer to this object, so it must neither move nor
// be deleted while they can run. The widgets are touched on the main thread only; work from other
// threads comes in through post_to_main.
class GtkShell final : public PluginHost {
 public:
  GtkShell(ShellBuilder builder, AppContext context, ShellOptions options)
      : builder_(std::move(builder)), context_(std::move(context)), options_(std::move(options)) {}

  Result<int> run();

  const AppContext& context() const override { return context_; }
  Result<Channel> channel(const Json& argument) override;
  void run_on_main_thread(std::function<void()> job) override { post_to_main(std::move(job)); }
  // Null until create_window has run, so also while the plug-ins are being initialised, and null
  // again once the window is destroyed.
  NativeWindow* main_window() override { return gtk::native_window_of(window_); }
  void set_page_zoom(double factor) override {
    if (web_view_ != nullptr) webkit_web_view_set_zoom_level(web_view_, factor);
  }
  void exit(int code) override;
  void restart() override;

 private:
  void create_web_context();
  void create_window(const WindowSettings& settings);
  GObjectRef<WebKitUserContentManager> create_user_content();

  // GLib calls these as plain C functions, so they are static and are handed the shell as their
  // last argument, the pointer given when they were connected.
  static void on_app_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_ipc_message(WebKitUserContentManager*, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  // Tells the user something above the page, without blocking the window.
  void show_notice(std::string_view text, GtkMessageType type);

  ShellBuilder builder_;
  AppContext context_;
  ShellOptions options_;
  // Empty until run() has initialised the plug-ins it refers to. on_ipc_message uses it without a
  // check, so it must be filled before a page can load.
  std::optional<IpcBridge> bridge_;
  SchemeHandler asset_handler_;
  WebKitWebContext* web_context_ = nullptr;
  // GTK owns the window and what is in it; these are plain pointers. The window's "destroy"
  // handler sets window_, web_view_ and notice_bar_ to null, and notice_label_ is only used after
  // notice_bar_ has been checked.
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  GtkWidget* notice_bar_ = nullptr;
  GtkWidget* notice_label_ = nullptr;
  WebProcessRecovery recovery_;
  // Stays 0 when the user closes the window; only exit() changes it.
  int exit_code_ = 0;
};

// There is one bar, so a new notice replaces the text and the kind of the one on show. Without a
// bar, before the window is built or after it is gone, the notice is dropped.
void GtkShell::show_notice(std::string_view text, GtkMessageType type) {
  if (notice_bar_ == nullptr) return;
  gtk_label_set_text(GTK_LABEL(notice_label_), std::string(text).c_str());
  gtk_info_bar_set_message_type(GTK_INFO_BAR(notice_bar_), type);
  gtk_widget_show(notice_bar_);
}

void GtkShell::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                         gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // ended on purpose
  g_printerr("[shell] the web process ended (%s)\n",
             reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory" : "crashed or killed");
  // recovery_ gets the time of each unplanned end and decides from it whether to go on. Giving up
  // leaves the view as it is and says so in the bar, since another reload could crash again
  // without end.
  if (shell->recovery_.on_terminated(WebProcessRecovery::Clock::now()) == AfterTermination::give_up) {
    g_printerr("[shell] not loading the page again: %s\n", std::string(kCrashLoopMessage).c_str());
    shell->show_notice(kCrashLoopMessage, GTK_MESSAGE_ERROR);
    return;
  }
  g_printerr("[shell] loading the page again\n");
  webkit_web_view_reload(view);
}

void GtkShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // The order of the two tests matters: recovery_ is asked for its notice only when a load has
  // finished, so the earlier events of the same load do not use it up. An ordinary load has no
  // notice to take.
  if (event != WEBKIT_LOAD_FINISHED || !shell->recovery_.take_reload_notice()) return;
  shell->show_notice(kReloadedNotice, GTK_MESSAGE_WARNING);
}

// Turns the page's channel argument into a function that plug-ins can call from any thread: the
// script is put together on the caller's thread and only its evaluation is queued for the main
// one.
Result<Channel> GtkShell::channel(const Json& argument) {
  auto id = channel_id(argument);
  if (!id) return Failure{"expected an IPC channel"};
  return Channel{[this, id = *id](const Json& message) {
    // The message becomes JSON and is then quoted as a string, so the page gets a number and one
    // text: channel 7 with {"a":1} is called with (7,"{\"a\":1}").
    std::string script = std::string(kChannelDeliveryFunction) + "(" + std::to_string(id) + "," +
                         json_quote(write_json(message)) + ")";
    post_to_main([this, script = std::move(script)] {
      // Tested when the job runs, not when it is queued, because the window may be destroyed in
      // between.
      if (web_view_ == nullptr) return;
      webkit_web_view_evaluate_javascript(web_view_, script.c_str(), -1, nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    });
  }};
}

// Can be called from any thread. The quit waits its turn behind the jobs already queued, so
// replies sent before it are still handed to the page, and the code is set before run() can read
// it.
void GtkShell::exit(int code) {
  post_to_main([this, code] {
    exit_code_ = code;
    gtk_main_quit();
  });
}

void GtkShell::restart() {
  // The entries point into self and options_.arguments, so neither may change before the spawn.
  // The first old argument, the program's name, gives way to the full path, which g_spawn_async
  // needs here as it is not told to search PATH; the list must end in null.
  std::vector<char*> argv;
  // The path taken at load: after an update /proc/self/exe names the replaced, deleted file,
  // and starting that would bring the old version back.
  const auto& installed = platform::installed_program_path();
  std::string self = installed ? installed->string() : "/proc/self/exe";
  argv.push_back(self.data());
  for (std::size_t i = 1; i < options_.arguments.size(); ++i)
    argv.push_back(options_.arguments[i].data());
  argv.push_back(nullptr);
  GErrorPtr error;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                     gtk::out(error))) {
    g_printerr("failed to restart the application: %s\n", error ? error->message : "unknown error");
  }
  // This is the shell's own exit, not the C library's: it queues the quit, and the process ends by
  // way of run().
  exit(0);
}

void GtkShell::on_app_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // Answered right here on the main thread, so the request needs no reference of its own. An
  // unknown path becomes a load error, not a page with status 404.
  auto response = serve_app_asset(*shell->context_.assets, path != nullptr ? path : "");
  if (!response) return gtk::fail_scheme_request(request);
  gtk::finish_scheme_request(request,
                        SchemeResponse{200, std::string(response->content_type),
                                       std::move(response->body), {}});
}

void GtkShell::on_asset_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // The worker carries the request as a plain pointer; only the main thread releases it.
  WebKitURISchemeRequest* held = GObjectRef<WebKitURISchemeRequest>::retain(request).release();
  // The request's data is copied before the worker starts, so the worker never calls WebKit. It
  // holds a raw pointer because a counted one would be released on the worker's thread when the
  // job is destroyed; the queued job adopts it and releases it after answering.
  spawn_blocking([handler = shell->asset_handler_, held, data = gtk::scheme_request_of(request)] {
    SchemeResponse response = handler(data);
    post_to_main([held, response = std::move(response)]() mutable {
      auto answered = GObjectRef<WebKitURISchemeRequest>::adopt(held);
      gtk::finish_scheme_request(answered.get(), std::move(response));
    });
  });
}

gboolean GtkShell::on_ipc_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  BridgeMessage call;
  // A message that is not an object leaves all three fields empty and still goes to the bridge, so
  // the page's call is answered in the same way as others.
  if (jsc_value_is_object(message)) {
    call.key = string_property(message, "key");
    call.cmd = string_property(message, "cmd");
    call.args = string_property(message, "args");
  }
  // The answer may come from any thread, which carries only plain pointers; the references
  // are taken here and released on the main thread once the page has its answer.
  JSCContext* js = GObjectRef<JSCContext>::retain(jsc_value_get_context(message)).release();
  WebKitScriptMessageReply* held = MessageReplyRef::retain(reply).release();
  const char* uri = webkit_web_view_get_uri(shell->web_view_);
  const bool large_arguments = call.args.size() >= kLargeCallBytes;
  // The callback has to run exactly once: it adopts the two references taken above, so a second
  // run would release them twice, and without a run they would stay held.
  shell->bridge_->handle(uri != nullptr ? uri : "", call, [held, js, large_arguments](std::string envelope) {
    post_to_main([held, js, large_arguments, envelope = std::move(envelope)]() mutable {
      {
        auto context = GObjectRef<JSCContext>::adopt(js);
        auto answer = MessageReplyRef::adopt(held);
        // Borrows the envelope's text without a copy. The inner block ends before the envelope is
        // emptied, so the bytes and the other references are gone by then.
        GBytesPtr bytes(g_bytes_new_static(envelope.data(), envelope.size()));
        auto value = GObjectRef<JSCValue>::adopt(jsc_value_new_string_from_bytes(context.get(), bytes.get()));
        webkit_script_message_reply_return_value(answer.get(), value.get());
      }
      const bool large = large_arguments || envelope.size() >= kLargeCallBytes;
      // Swapping with an empty string frees the buffer at once, where clear() would keep it. A
      // call counts as large by its arguments or by its answer.
      std::string().swap(envelope);
      if (large) return_memory_after_a_moment();
    });
  });
  // Tells WebKit that the reply will be given, possibly after this handler has returned.
  return TRUE;
}

// TRUE means that the decision was made here, FALSE leaves it to WebKit, which then goes on with
// the load. A navigation without an address is refused like one to a foreign origin, and a request
// for a new window is refused whatever its address.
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
  ApplicationInfoPtr info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), shell->context_.identity.name.c_str());
  const auto& v = shell->context_.identity.version;
  webkit_application_info_set_version(info.get(), static_cast<guint64>(v.major),
                                      static_cast<guint64>(v.minor),
                                      static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                     // The client is given the view that exists instead of a second one. The
                     // pointer is read when the client asks, since this signal is connected before
                     // the view is made.
                     return static_cast<GtkShell*>(data)->web_view_;
                   }),
                   self);
}

void GtkShell::create_web_context() {
  const std::string& id = context_.config.identifier;
  std::string data_dir = std::string(g_get_user_data_dir()) + "/" + id;
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + id;
  auto data = GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  // The storage directories belong to the context from its creation, so the data manager has to
  // come first. Its local reference may go afterwards, as the context keeps its own.
  web_context_ = webkit_web_context_new_with_website_data_manager(data.get());

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  for (const char* scheme : {"tessaloom", kAssetScheme}) {
    // Secure, so that pages and files from these schemes are not treated as insecure content;
    // CORS-enabled, so that the app's page can make cross-origin requests to the asset scheme.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(web_context_, "tessaloom", &GtkShell::on_app_request,
                                         this, nullptr);
  // Set before the scheme is registered, because each asset request copies this handler into its
  // job.
  asset_handler_ = make_asset_protocol_handler(context_);
  webkit_web_context_register_uri_scheme(web_context_, kAssetScheme, &GtkShell::on_asset_request,
                                         this, nullptr);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started",
                     G_CALLBACK(&GtkShell::on_automation_started), this);
  }
}

GObjectRef<WebKitUserContentManager> GtkShell::create_user_content() {
  auto owned = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  WebKitUserContentManager* content = owned.get();
  // The null-ended list limits the scripts to the app's own pages, and the injection mode to the
  // top frame, so a frame inside the page does not get them. They run at document start, ahead of
  // the page's own scripts.
  const char* app_pages[] = {"tessaloom://localhost/*", nullptr};
  auto add_script = [&](std::string_view source) {
    std::string text(source);
    UserScriptPtr script(webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages,
                                                nullptr));
    webkit_user_content_manager_add_script(content, script.get());
  };
  // Added first, so that the bridge is in place when the scripts after it run.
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
  // The name after the two colons must be the one registered below. The handler is connected
  // first, so that no message can arrive without anyone to take it.
  g_signal_connect(content, "script-message-with-reply-received::ipc",
                   G_CALLBACK(&GtkShell::on_ipc_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);
  return owned;
}

void GtkShell::create_window(const WindowSettings& settings) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, settings.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(settings.width),
                              static_cast<int>(settings.height));
  GdkGeometry limits{};
  int hints = 0;
  // One hint covers both directions, so a side that is not set gets a harmless value: a minimum
  // width of 800 alone gives 800 by 0. For the maximum the missing side gets G_MAXINT, as 0 would
  // be a real limit there.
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
  // A position counts only when both parts are set: with x alone the window is centred if so
  // configured, or else placed by the window manager.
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
    // The pixbuf borrows the pixels and has no function to free them, so they must stay in place
    // while GTK holds the icon. A row is four bytes a pixel without padding: 32 pixels take 128
    // bytes.
    auto pixbuf = GObjectRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
        icon.rgba->data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4, nullptr,
        nullptr));
    gtk_window_set_default_icon(pixbuf.get());
    gtk_window_set_icon(window_, pixbuf.get());
  }
  // Every way of closing the window ends here. The pointers are cleared so that jobs still in the
  // queue, a late notice or a zoom change find null instead of a dead widget, and then the loop is
  // told to end.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<GtkShell*>(self)->web_view_ = nullptr;
                     static_cast<GtkShell*>(self)->notice_bar_ = nullptr;
                     static_cast<GtkShell*>(self)->window_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);

  auto owned_settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
  WebKitSettings* web_settings = owned_settings.get();
  webkit_settings_set_enable_javascript(web_settings, !settings.javascript_disabled);
  webkit_settings_set_enable_developer_extras(web_settings, settings.devtools.value_or(false));
  webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(web_settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(web_settings, TRUE);
  // Asked before the view is made, so that it starts with the right policy. A probe that made no
  // context has no name to print, hence the other text.
  if (const auto renderer = probe_gl_renderer(); gl_renderer_is_software(renderer)) {
    g_printerr("[shell] OpenGL draws on the CPU here (%s): the page is painted without it\n",
               renderer ? renderer->c_str() : "no context");
    webkit_settings_set_hardware_acceleration_policy(web_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  auto content = create_user_content();
  // The context, the content manager and the automation flag can only be given at construction, so
  // all of them must be ready by now.
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                           "user-content-manager", content.get(), "settings",
                                           web_settings, "is-controlled-by-automation",
                                           options_.automation ? TRUE : FALSE, nullptr));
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
                     // FALSE lets GTK destroy the window itself, as there is no page left to ask;
                     // the TRUE below keeps it open until the page or the timer closes it.
                     if (shell->web_view_ == nullptr) return FALSE;
                     webkit_web_view_try_close(shell->web_view_);
                     // The timer has its own reference, so the window's memory is still valid if
                     // the page closed it within the two seconds. The reference is dropped when
                     // the timer's source is removed.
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
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(&GtkShell::on_web_process_terminated), this);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(&GtkShell::on_load_changed), this);

  // A notice bar above the page, hidden until the shell has something to tell.
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  notice_bar_ = gtk_info_bar_new();
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(notice_bar_), TRUE);
  notice_label_ = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(notice_label_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(notice_label_), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(notice_bar_))), notice_label_);
  // The bar does not hide itself when its close button is pressed. It is hidden, not destroyed, so
  // that show_notice can use it again.
  g_signal_connect(notice_bar_, "response", G_CALLBACK(+[](GtkInfoBar* bar, gint, gpointer) {
                     gtk_widget_hide(GTK_WIDGET(bar));
                   }),
                   nullptr);
  // gtk_widget_show_all passes over the bar because of the next line, and so never reaches what is
  // in it. The label is therefore shown here, and show_notice only has to show the bar.
  gtk_widget_show(notice_label_);
  gtk_widget_set_no_show_all(notice_bar_, TRUE);
  gtk_box_pack_start(GTK_BOX(column), notice_bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), column);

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
  // Unlike gtk_init, this returns when there is no display instead of ending the process, so the
  // caller gets a failure it can report.
  if (!gtk_init_check(nullptr, nullptr)) return Failure{"failed to initialize GTK (no display)"};
  // Plug-ins start with GTK ready but with no window or view yet. The first failure ends the start
  // before anything is on screen.
  if (Status status = builder_.plugins.initialise_all(*this, context_.config.plugins); !status)
    return status.failure();
  // The permission check holds its own copy of the authority pointer. The bridge comes before the
  // window because the page may send its first call as soon as it loads.
  bridge_.emplace(builder_.launch_key, context_.config.windows.front().label,
                  [authority = context_.authority](const PluginCommandRequest& request) {
                    return check_plugin_command(*authority, request);
                  },
                  builder_.plugins, *this, builder_.invoke_handler);
  create_web_context();
  create_window(context_.config.windows.front());
  // Returns once exit() or the window's "destroy" handler has called gtk_main_quit.
  gtk_main();
  // After exit() the window is still there and is destroyed here; if the user closed it, window_
  // is already null.
  if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
  return exit_code_;
}

}  // namespace

Result<int> build_and_run(ShellBuilder builder, AppContext context, ShellOptions options) {
  // Checked before a shell exists, because run() takes the first window's settings without looking
  // whether there are any.
  if (context.config.windows.empty()) return Failure{"no window configured"};
  // The shell lives for the rest of the process: plug-ins and worker threads may hold it.
  auto* shell = new GtkShell(std::move(builder), std::move(context), std::move(options));
  return shell->run();
}

}  // namespace tessaloom::shell
