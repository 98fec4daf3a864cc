/*
 * Delivers a command's answer to its sink and recognises channel arguments. Copies of a responder
 * share one state, so resolve, resolve_bytes and reject compete for the same flag.
 */
#include "shell/plugin.hpp"

#include <atomic>

namespace tessaloom::shell {

struct PluginResponder::State {
  std::function<void(PluginReply)> sink;
  std::atomic<bool> answered{false};

  void answer(PluginReply reply) {
    // The exchange sets the flag and reads its old value in one step, so of two threads answering
    // together one gets through.
    if (answered.exchange(true)) return;
    auto deliver = std::move(sink);
    if (deliver) deliver(std::move(reply));
  }
};

PluginResponder::PluginResponder(std::function<void(PluginReply)> sink)
    : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
}

void PluginResponder::resolve(const Json& value) const {
  state_->answer({PluginReply::Kind::json, write_json(value)});
}

void PluginResponder::resolve_bytes(std::string bytes) const {
  state_->answer({PluginReply::Kind::bytes, std::move(bytes)});
}

void PluginResponder::reject(std::string_view message) const {
  state_->answer({PluginReply::Kind::failure, std::string(message)});
}

bool PluginResponder::answered() const { return state_->answered.load(); }

std::optional<std::uint64_t> channel_id(const Json& argument) {
  if (!argument.is_object() || argument.size() != 1) return std::nullopt;
  auto it = argument.find("__tessaloomChannel");
  if (it == argument.end() || !it->is_number_integer()) return std::nullopt;
  // Ids above the signed 64-bit maximum fit only this read; -1 goes on to the signed one and
  // yields none.
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  auto id = it->get<std::int64_t>();
  if (id < 0) return std::nullopt;
  return static_cast<std::uint64_t>(id);
}

}  // namespace tessaloom::shell
