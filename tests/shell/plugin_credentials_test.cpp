// The credentials plug-in over a fake store, and the Secret Service store against a real
// GNOME Keyring and against a bus with no Secret Service (run by secret_service_env.sh).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "shell/plugins/credentials/credentials_plugin.hpp"
#include "support/fake_plugin_host.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using shell::PluginReply;

class FakeStore : public CredentialStore {
 public:
  Result<std::optional<std::string>> get(const std::string& provider) override {
    if (broken) return Failure{"store unavailable"};
    const auto it = keys.find(provider);
    return it == keys.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
  }
  Status set(const std::string& provider, const std::string& key) override {
    if (broken) return Failure{"store unavailable"};
    keys[provider] = key;
    return success();
  }
  Status remove(const std::string& provider) override {
    if (broken) return Failure{"store unavailable"};
    keys.erase(provider);
    return success();
  }
  std::map<std::string, std::string> keys;
  bool broken = false;
};

PluginReply run(const shell::Plugin& plugin, std::string_view command, Json args) {
  testing::FakePluginHost host;
  auto reply = testing::call_plugin_command(plugin, command, std::move(args), host);
  EXPECT_TRUE(reply.has_value()) << command;
  return reply.value_or(PluginReply{PluginReply::Kind::failure, "no answer"});
}

TEST(CredentialsPlugin, GetSetDeleteForTheTwoProviders) {
  auto store = std::make_shared<FakeStore>();
  const auto plugin = shell::make_credentials_plugin(store);
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "set", {{"provider", "fal"}, {"key", "fal-key-1"}}).body, "null");
  EXPECT_EQ(run(plugin, "set", {{"provider", "replicate"}, {"key", "r8_key"}}).body, "null");
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "\"fal-key-1\"");
  EXPECT_EQ(run(plugin, "delete", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "delete", {{"provider", "fal"}}).body, "null");  // nothing left: still fine
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(store->keys, (std::map<std::string, std::string>{{"replicate", "r8_key"}}));
}

TEST(CredentialsPlugin, RefusesBadArgumentsAndPassesStoreFailuresOn) {
  auto store = std::make_shared<FakeStore>();
  const auto plugin = shell::make_credentials_plugin(store);
  for (const Json& args : {Json::object(), Json{{"provider", "openai"}}, Json{{"provider", "FAL"}}, Json{{"provider", 1}}})
    EXPECT_EQ(run(plugin, "get", args).kind, PluginReply::Kind::failure) << args.dump();
  for (const Json& key : {Json(""), Json(42), Json()}) {
    const auto reply = run(plugin, "set", {{"provider", "fal"}, {"key", key}});
    EXPECT_EQ(reply.kind, PluginReply::Kind::failure) << key.dump();
  }
  EXPECT_TRUE(store->keys.empty());

  store->broken = true;
  const auto failed = run(plugin, "set", {{"provider", "fal"}, {"key", "secret-value"}});
  EXPECT_EQ(failed.kind, PluginReply::Kind::failure);
  EXPECT_EQ(failed.body, "store unavailable");
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "store unavailable");
}

// Whether any file below the home folder holds the text: the key must never be written in the clear.
bool home_contains(const std::string& text) {
  const char* home = std::getenv("TESSALOOM_TEST_HOME");
  if (home == nullptr) return false;
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    if (content.str().find(text) != std::string::npos) return true;
  }
  return false;
}

std::string secret_service_mode() {
  const char* mode = std::getenv("TESSALOOM_TEST_SECRET_SERVICE");
  return mode == nullptr ? "" : mode;
}

TEST(CredentialsSecretService, KeysLiveOnlyInTheKeyring) {
  if (secret_service_mode() != "keyring") GTEST_SKIP() << "runs under secret_service_env.sh keyring";
  const auto plugin = shell::make_credentials_plugin();
  const std::string key = "fal-test-key-7c1f0e";
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "set", {{"provider", "fal"}, {"key", key}}).body, "null");
  EXPECT_EQ(run(plugin, "set", {{"provider", "replicate"}, {"key", "r8_other"}}).body, "null");
  EXPECT_EQ(run(plugin, "set", {{"provider", "fal"}, {"key", key + "-2"}}).body, "null");  // replaces
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "\"" + key + "-2\"");
  EXPECT_EQ(run(plugin, "get", {{"provider", "replicate"}}).body, "\"r8_other\"");
  EXPECT_FALSE(home_contains(key));  // the keyring file on disk is encrypted
  EXPECT_EQ(run(plugin, "delete", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "get", {{"provider", "replicate"}}).body, "\"r8_other\"");
}

TEST(CredentialsSecretService, WithoutAServiceEveryCallFailsClearly) {
  if (secret_service_mode() != "none") GTEST_SKIP() << "runs under secret_service_env.sh none";
  const auto plugin = shell::make_credentials_plugin();
  const std::string key = "fal-test-key-unsaved";
  const auto set = run(plugin, "set", {{"provider", "fal"}, {"key", key}});
  EXPECT_EQ(set.kind, PluginReply::Kind::failure);
  EXPECT_THAT(set.body, HasSubstr("secure credential storage (Secret Service) is not available"));
  EXPECT_THAT(set.body, Not(HasSubstr(key)));
  const auto get = run(plugin, "get", {{"provider", "fal"}});
  EXPECT_EQ(get.kind, PluginReply::Kind::failure);
  EXPECT_THAT(get.body, HasSubstr("not available"));
  EXPECT_FALSE(home_contains(key));
}

}  // namespace
}  // namespace tessaloom
