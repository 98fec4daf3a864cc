#include "shell/plugins/credentials/credentials_plugin.hpp"

#include <map>
#include <mutex>

#include "common/task_runtime.hpp"
#include "shell/plugin_args.hpp"
#include "shell/plugins/credentials/api_key_rules.hpp"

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

// The optional `onEvent` channel hears {"event":"WaitingForKeyring"} when the keyring starts
// asking the user something, so the page can say what it waits for.
Result<WaitingForUserFn> waiting_signal_of(const PluginCall& call) {
  const auto found = call.args.find("onEvent");
  if (found == call.args.end() || found->is_null()) return WaitingForUserFn{};
  auto channel = call.host->channel(*found);
  if (!channel) return channel.failure();
  return WaitingForUserFn([send = channel->send] { send(Json{{"event", "WaitingForKeyring"}}); });
}

using CredentialBody = void (*)(CredentialStore&, const std::string&, const WaitingForUserFn&, PluginCall&);

// One provider's calls run one at a time: a keyring searching for an item while another call
// deletes it fails in ways that say nothing about the item.
struct ProviderLocks {
  std::mutex fal, replicate;
  std::mutex& of(const std::string& provider) { return provider == "fal" ? fal : replicate; }
};

// The store may wait on D-Bus, and on the user for as long as the keyring asks: never on the
// main thread.
PluginCommand off_main_thread(std::shared_ptr<CredentialStore> store, std::shared_ptr<ProviderLocks> locks,
                              CredentialBody body) {
  return [store, locks, body](PluginCall call) {
    auto provider = provider_of(call);
    if (!provider) return call.respond.reject(provider.error());
    auto waiting = waiting_signal_of(call);
    if (!waiting) return call.respond.reject(waiting.error());
    spawn_blocking([store, locks, body, provider = std::move(*provider), waiting = std::move(*waiting),
                    call = std::move(call)]() mutable {
      std::lock_guard lock(locks->of(provider));
      body(*store, provider, waiting, call);
    });
  };
}

void get(CredentialStore& store, const std::string& provider, const WaitingForUserFn& waiting, PluginCall& call) {
  auto key = store.get(provider, waiting);
  if (!key) return call.respond.reject(key.error());
  if (!*key) return call.respond.resolve(nullptr);
  call.respond.resolve(**key);
}

void set(CredentialStore& store, const std::string& provider, const WaitingForUserFn& waiting, PluginCall& call) {
  const PluginArgs args(call);
  auto key = args.text("key");
  if (!key) return call.respond.reject(args.invalid("key", "expected a non-empty text").message);
  if (auto problem = api_key_problem(*key)) return call.respond.reject(args.invalid("key", *problem).message);
  if (auto stored = store.set(provider, *key, waiting); !stored) return call.respond.reject(stored.error());
  call.respond.resolve(nullptr);
}

void remove(CredentialStore& store, const std::string& provider, const WaitingForUserFn& waiting, PluginCall& call) {
  if (auto removed = store.remove(provider, waiting); !removed) return call.respond.reject(removed.error());
  call.respond.resolve(nullptr);
}

}  // namespace

Plugin make_credentials_plugin(std::shared_ptr<CredentialStore> store) {
  Plugin plugin{"credentials", {}, {}};
  auto locks = std::make_shared<ProviderLocks>();
  plugin.commands["get"] = off_main_thread(store, locks, get);
  plugin.commands["set"] = off_main_thread(store, locks, set);
  plugin.commands["delete"] = off_main_thread(store, locks, remove);
  return plugin;
}

}  // namespace tessaloom::shell
