/*
 * Records what a plug-in sends to its channels and turns its callback-style commands into blocking
 * calls that return the reply. Plug-ins may answer or send from worker threads, so both the
 * message store and the reply are guarded by a mutex.
 */
#include "support/fake_plugin_host.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>

namespace tessaloom::testing {

FakePluginHost::FakePluginHost() : context_(shell::build_generated_context({}).value()) {}

Result<shell::Channel> FakePluginHost::channel(const Json& argument) {
  auto id = shell::channel_id(argument);
  if (!id) return Failure{"expected a channel"};
  // The channel holds a pointer to this host, so the host must outlive every plug-in thread that
  // may still send.
  return shell::Channel{[this, id = *id](const Json& message) {
    std::lock_guard lock(mutex_);
    messages_[id].push_back(message);
  }};
}

// Returns a copy made under the lock, so a test can poll while messages arrive. An unused channel
// gives an empty list.
std::vector<Json> FakePluginHost::messages(std::uint64_t channel) const {
  std::lock_guard lock(mutex_);
  auto it = messages_.find(channel);
  return it == messages_.end() ? std::vector<Json>{} : it->second;
}

std::optional<shell::PluginReply> call_plugin_command(const shell::Plugin& plugin,
                                                      std::string_view command, Json args,
                                                      shell::PluginHost& host,
                                                      shell::CommandScopes scopes) {
  auto it = plugin.commands.find(command);
  if (it == plugin.commands.end()) return std::nullopt;
  struct Slot {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<shell::PluginReply> reply;
  };
  // Shared with the responder, so a reply that comes after the wait below has ended still finds a
  // live slot.
  auto slot = std::make_shared<Slot>();
  shell::PluginResponder responder([slot](shell::PluginReply reply) {
    std::lock_guard lock(slot->mutex);
    slot->reply = std::move(reply);
    slot->done.notify_all();
  });
  // Called without holding the slot's lock, because a command may answer before it returns.
  it->second(shell::PluginCall{std::string(command), std::move(args), std::move(scopes),
                               responder, &host});
  std::unique_lock lock(slot->mutex);
  // The predicate catches a reply given before the wait began. After ten seconds without one the
  // result is empty, just as for an unknown command.
  slot->done.wait_for(lock, std::chrono::seconds(10), [&] { return slot->reply.has_value(); });
  return slot->reply;
}

}  // namespace tessaloom::testing
