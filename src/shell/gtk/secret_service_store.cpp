#include <libsecret/secret.h>

#include "shell/gtk/g_owned.hpp"
#include "shell/plugins/credentials/credential_store.hpp"
#include "shell/plugins/credentials/credentials_plugin.hpp"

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
using shell::gtk::out;
// secret_password_free also wipes the memory the key was in.
using SecretPtr = shell::gtk::GOwned<gchar, secret_password_free>;

Failure unavailable(const std::string& what, const GErrorPtr& error) {
  std::string cause = error ? error->message : "unknown error";
  return Failure{"The system's secure credential storage (Secret Service) is not available, so " + what +
                 ". Nothing was stored in its place. Cause: " + cause};
}

class SecretServiceStore final : public CredentialStore {
 public:
  Result<std::optional<std::string>> get(const std::string& provider) override {
    GErrorPtr error;
    SecretPtr secret(secret_password_lookup_sync(api_key_schema(), nullptr, out(error), "provider",
                                                 provider.c_str(), nullptr));
    if (error) return unavailable("the " + provider + " key could not be read", error);
    if (!secret) return std::optional<std::string>();
    return std::optional<std::string>(std::string(secret.get()));
  }

  Status set(const std::string& provider, const std::string& key) override {
    GErrorPtr error;
    const std::string label = "Tessaloom " + provider + " API key";
    const gboolean stored = secret_password_store_sync(api_key_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       key.c_str(), nullptr, out(error), "provider", provider.c_str(),
                                                       nullptr);
    if (!stored || error) return unavailable("the " + provider + " key was not saved", error);
    return success();
  }

  Status remove(const std::string& provider) override {
    GErrorPtr error;
    secret_password_clear_sync(api_key_schema(), nullptr, out(error), "provider", provider.c_str(), nullptr);
    if (error) return unavailable("the " + provider + " key could not be removed", error);
    return success();
  }
};

}  // namespace

std::shared_ptr<CredentialStore> make_secret_service_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace tessaloom

namespace tessaloom::shell {

Plugin make_credentials_plugin() { return make_credentials_plugin(make_secret_service_store()); }

}  // namespace tessaloom::shell
