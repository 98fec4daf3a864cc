#include <gio/gio.h>
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "shell/gtk/g_owned.hpp"
#include "shell/platform.hpp"
#include "shell/plugins/credentials/credential_store.hpp"

namespace tessaloom {
namespace {

const SecretSchema* api_key_schema() {
  static const SecretSchema schema = {
      "com.tessaloom.app.ApiKey",
      SECRET_SCHEMA_NONE,
      {{"provider", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

using shell::gtk::GErrorPtr;
using shell::gtk::GObjectRef;
using shell::gtk::out;
using AttributesPtr = shell::gtk::GOwned<GHashTable, g_hash_table_unref>;
using VariantPtr = shell::gtk::GOwned<GVariant, g_variant_unref>;
// secret_value_unref also wipes the memory the key was in.
using SecretValuePtr = shell::gtk::GOwned<SecretValue, secret_value_unref>;

// How long the service may take to answer its first question. A keyring that asks the user
// something is waited for without a limit, but only after it has shown it is there.
constexpr int kProbeTimeoutMs = 5000;

Failure unavailable(const std::string& what, const std::string& cause) {
  return Failure{"The system's secure credential storage (Secret Service) is not available, so " + what +
                 ". Nothing was stored in its place. Cause: " + cause};
}

Failure unavailable(const std::string& what, const GErrorPtr& error) {
  return unavailable(what, error ? error->message : "unknown error");
}

// The session bus, with a bound: a bus that accepts the connection and never speaks would hold
// g_bus_get_sync for ever. Cancelled after the probe's time, the connection is not kept, so a
// later call tries afresh.
GObjectRef<GDBusConnection> session_bus_within(int timeout_ms, GErrorPtr& error) {
  auto cancellable = GObjectRef<GCancellable>::adopt(g_cancellable_new());
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!done_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return done; }))
      g_cancellable_cancel(cancellable.get());
  });
  auto bus = GObjectRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable.get(), out(error)));
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  done_changed.notify_all();
  watchdog.join();
  return bus;
}

std::string did_not_answer_within(int timeout_ms) {
  return "did not answer within " + std::to_string(timeout_ms / 1000) + " seconds";
}

// Asks the service for its collections on the session bus, with a bound: libsecret's own calls
// would wait 25 seconds for a service that owns the name but never replies. A missing bus fails
// at once. The answer itself is not needed.
std::optional<std::string> secret_service_silence() {
  GErrorPtr error;
  auto bus = session_bus_within(kProbeTimeoutMs, error);
  if (!bus) {
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
      return "the session bus " + did_not_answer_within(kProbeTimeoutMs);
    return "there is no session bus (" + std::string(error ? error->message : "unknown error") + ")";
  }
  VariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.freedesktop.Secret.Service", "Collections"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, out(error)));
  if (reply) return std::nullopt;
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return "it " + did_not_answer_within(kProbeTimeoutMs);
  return std::string(error ? error->message : "unknown error");
}

// A SecretService that tells its caller when the keyring starts asking the user something (a
// Prompt object), then waits for the answer without a limit. One instance serves one call.
constexpr const char* kWaitingData = "tessaloom-waiting-for-user";
constexpr const char* kAskedData = "tessaloom-user-asked";
SecretServiceClass* service_parent_class = nullptr;

// Whether this call's keyring asked the user something. A call that asked and then failed, or
// found nothing behind an unlock, had its question cancelled: libsecret reports a dismissed
// prompt only as a missing result, without an error of its own.
bool user_was_asked(SecretService* service) { return g_object_get_data(G_OBJECT(service), kAskedData) != nullptr; }

void announce_prompt(SecretService* self) {
  g_object_set_data(G_OBJECT(self), kAskedData, GINT_TO_POINTER(1));
  const auto* waiting = static_cast<const WaitingForUserFn*>(g_object_get_data(G_OBJECT(self), kWaitingData));
  if (waiting != nullptr && *waiting) (*waiting)();
}

void set_cancelled(GError** error) {
  g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CANCELLED, "The keyring's question was cancelled");
}

GVariant* prompt_sync(SecretService* self, SecretPrompt* prompt, GCancellable* cancellable,
                      const GVariantType* return_type, GError** error) {
  announce_prompt(self);
  GVariant* result = service_parent_class->prompt_sync(self, prompt, cancellable, return_type, error);
  if (result == nullptr && error != nullptr && *error == nullptr) set_cancelled(error);
  return result;
}

// A dismissed question completes with a result of another type (GNOME Keyring sends an empty
// text), which libsecret's own handler answers with neither a result nor an error, so that the
// call never ends. Here it ends as cancelled.
void on_prompt_performed(GObject* source, GAsyncResult* result, gpointer data) {
  GTask* task = G_TASK(data);
  const auto* return_type = static_cast<const GVariantType*>(g_task_get_task_data(task));
  GError* error = nullptr;
  GVariant* value = secret_prompt_perform_finish(SECRET_PROMPT(source), result, &error);
  if (error != nullptr) {
    g_task_return_error(task, error);
  } else if (value == nullptr || (return_type != nullptr && !g_variant_is_of_type(value, return_type))) {
    if (value != nullptr) g_variant_unref(value);
    GError* cancelled = nullptr;
    set_cancelled(&cancelled);
    g_task_return_error(task, cancelled);
  } else {
    g_task_return_pointer(task, value, reinterpret_cast<GDestroyNotify>(g_variant_unref));
  }
  g_object_unref(task);
}

void prompt_async(SecretService* self, SecretPrompt* prompt, const GVariantType* return_type,
                  GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data) {
  announce_prompt(self);
  GTask* task = g_task_new(self, cancellable, callback, user_data);
  if (return_type != nullptr)
    g_task_set_task_data(task, g_variant_type_copy(return_type), reinterpret_cast<GDestroyNotify>(g_variant_type_free));
  secret_prompt_perform(prompt, nullptr, nullptr, cancellable, on_prompt_performed, task);
}

GVariant* prompt_finish(SecretService*, GAsyncResult* result, GError** error) {
  return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

void prompt_announcing_service_class_init(gpointer klass, gpointer) {
  service_parent_class = SECRET_SERVICE_CLASS(g_type_class_peek_parent(klass));
  auto* service_class = SECRET_SERVICE_CLASS(klass);
  service_class->prompt_sync = prompt_sync;
  service_class->prompt_async = prompt_async;
  service_class->prompt_finish = prompt_finish;
}

GType prompt_announcing_service_type() {
  static const GType type = g_type_register_static_simple(
      SECRET_TYPE_SERVICE, "TessaloomPromptAnnouncingService", sizeof(SecretServiceClass),
      prompt_announcing_service_class_init, sizeof(SecretService), nullptr, GTypeFlags{});
  return type;
}

// The service for one call, after the probe; a failure text when there is none.
Result<GObjectRef<SecretService>> open_service(const std::string& what, const WaitingForUserFn& waiting) {
  if (auto silence = secret_service_silence()) return unavailable(what, *silence);
  GErrorPtr error;
  auto service = GObjectRef<SecretService>::adopt(
      secret_service_open_sync(prompt_announcing_service_type(), nullptr, SECRET_SERVICE_NONE, nullptr, out(error)));
  if (!service) return unavailable(what, error);
  // The function outlives the call: the service is released before the caller returns.
  g_object_set_data(G_OBJECT(service.get()), kWaitingData, const_cast<WaitingForUserFn*>(&waiting));
  return service;
}

// What a failed call says once the service has answered: the user's own "no" to the keyring's
// question, or the service's refusal; never a missing service.
Failure failed(const std::string& what, SecretService* service, const GErrorPtr& error) {
  if (user_was_asked(service))
    return Failure{"The system keyring's question was cancelled, so " + what + ". Nothing was stored in its place."};
  return Failure{"The system's secure credential storage (Secret Service) refused the request, so " + what +
                 ". Nothing was stored in its place. Cause: " + (error ? error->message : "unknown error")};
}

// An item that another program removed between the search and the delete: it is gone, which is
// what a delete asks for.
bool item_was_already_gone(const GErrorPtr& error) {
  return g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
         g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT);
}

AttributesPtr attributes_of(const std::string& provider) {
  return AttributesPtr(secret_attributes_build(api_key_schema(), "provider", provider.c_str(), nullptr));
}

class SecretServiceStore final : public CredentialStore {
 public:
  Result<std::optional<std::string>> get(const std::string& provider, const WaitingForUserFn& waiting) override {
    const std::string what = "the " + provider + " key could not be read";
    auto service = open_service(what, waiting);
    if (!service) return service.failure();
    GErrorPtr error;
    SecretValuePtr secret(
        secret_service_lookup_sync(service->get(), api_key_schema(), attributes_of(provider).get(), nullptr, out(error)));
    if (error || (!secret && user_was_asked(service->get()))) return failed(what, service->get(), error);
    if (!secret) return std::optional<std::string>();
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret.get(), &length);
    return std::optional<std::string>(std::string(bytes, length));
  }

  Status set(const std::string& provider, const std::string& key, const WaitingForUserFn& waiting) override {
    const std::string what = "the " + provider + " key was not saved";
    auto service = open_service(what, waiting);
    if (!service) return service.failure();
    const std::string label = "Tessaloom " + provider + " API key";
    SecretValuePtr value(secret_value_new(key.c_str(), static_cast<gssize>(key.size()), "text/plain"));
    GErrorPtr error;
    const gboolean stored =
        secret_service_store_sync(service->get(), api_key_schema(), attributes_of(provider).get(),
                                  SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, out(error));
    if (!stored || error) return failed(what, service->get(), error);
    return success();
  }

  Status remove(const std::string& provider, const WaitingForUserFn& waiting) override {
    const std::string what = "the " + provider + " key could not be removed";
    auto service = open_service(what, waiting);
    if (!service) return service.failure();
    GErrorPtr error;
    const gboolean cleared =
        secret_service_clear_sync(service->get(), api_key_schema(), attributes_of(provider).get(), nullptr, out(error));
    if (error && item_was_already_gone(error)) return success();
    if (error || (!cleared && user_was_asked(service->get()))) return failed(what, service->get(), error);
    return success();
  }
};

}  // namespace

}  // namespace tessaloom

namespace tessaloom::shell {

// The Secret Service over D-Bus (GNOME Keyring, KWallet ...), through libsecret: one item per
// provider in the default collection.
std::shared_ptr<CredentialStore> make_credential_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace tessaloom::shell
