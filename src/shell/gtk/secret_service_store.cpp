#include <libsecret/secret.h>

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

Failure unavailable(const std::string& what, GError* error) {
  std::string cause = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return Failure{"The system's secure credential storage (Secret Service) is not available, so " + what +
                 ". Nothing was stored in its place. Cause: " + cause};
}

class SecretServiceStore final : public CredentialStore {
 public:
  Result<std::optional<std::string>> get(const std::string& provider) override {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(api_key_schema(), nullptr, &error, "provider", provider.c_str(),
                                                nullptr);
    if (error != nullptr) return unavailable("the " + provider + " key could not be read", error);
    if (secret == nullptr) return std::optional<std::string>();
    std::string key(secret);
    secret_password_free(secret);
    return std::optional<std::string>(std::move(key));
  }

  Status set(const std::string& provider, const std::string& key) override {
    GError* error = nullptr;
    const std::string label = "Tessaloom " + provider + " API key";
    const gboolean stored = secret_password_store_sync(api_key_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       key.c_str(), nullptr, &error, "provider", provider.c_str(),
                                                       nullptr);
    if (!stored || error != nullptr) return unavailable("the " + provider + " key was not saved", error);
    return success();
  }

  Status remove(const std::string& provider) override {
    GError* error = nullptr;
    secret_password_clear_sync(api_key_schema(), nullptr, &error, "provider", provider.c_str(), nullptr);
    if (error != nullptr) return unavailable("the " + provider + " key could not be removed", error);
    return success();
  }
};

}  // namespace

std::shared_ptr<CredentialStore> make_secret_service_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace tessaloom

namespace tessaloom::shell {

Plugin make_credentials_plugin() { return make_credentials_plugin(make_secret_service_store()); }

}  // namespace tessaloom::shell
