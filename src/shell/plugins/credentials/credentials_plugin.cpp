#include "shell/plugins/credentials/credentials_plugin.hpp"

#include "common/task_runtime.hpp"
#include "shell/plugin_args.hpp"

namespace tessaloom::shell {
namespace {

Result<std::string> provider_of(const PluginCall& call) {
  const PluginArgs args(call);
  auto provider = args.text("provider");
  if (!provider) return args.invalid("provider", "expected \"fal\" or \"replicate\"");
  if (*provider != "fal" && *provider != "replicate")
    return Failure{"unknown credential provider \"" + *provider + "\": expected \"fal\" or \"replicate\""};
  return provider;
}

// The store may wait on D-Bus; never on the main thread.
PluginCommand off_main_thread(std::shared_ptr<CredentialStore> store,
                              void (*body)(CredentialStore&, const std::string&, PluginCall&)) {
  return [store, body](PluginCall call) {
    auto provider = provider_of(call);
    if (!provider) return call.respond.reject(provider.error());
    spawn_blocking([store, body, provider = std::move(*provider), call = std::move(call)]() mutable {
      body(*store, provider, call);
    });
  };
}

void get(CredentialStore& store, const std::string& provider, PluginCall& call) {
  auto key = store.get(provider);
  if (!key) return call.respond.reject(key.error());
  if (!*key) return call.respond.resolve(nullptr);
  call.respond.resolve(**key);
}

void set(CredentialStore& store, const std::string& provider, PluginCall& call) {
  const PluginArgs args(call);
  auto key = args.text("key");
  if (!key || key->empty()) return call.respond.reject(args.invalid("key", "expected a non-empty text").message);
  if (auto stored = store.set(provider, *key); !stored)
    return call.respond.reject(stored.error());
  call.respond.resolve(nullptr);
}

void remove(CredentialStore& store, const std::string& provider, PluginCall& call) {
  if (auto removed = store.remove(provider); !removed) return call.respond.reject(removed.error());
  call.respond.resolve(nullptr);
}

}  // namespace

Plugin make_credentials_plugin(std::shared_ptr<CredentialStore> store) {
  Plugin plugin{"credentials", {}, {}};
  plugin.commands["get"] = off_main_thread(store, get);
  plugin.commands["set"] = off_main_thread(store, set);
  plugin.commands["delete"] = off_main_thread(store, remove);
  return plugin;
}

}  // namespace tessaloom::shell
