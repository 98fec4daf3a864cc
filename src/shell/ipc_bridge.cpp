/*
 * Each posted call passes the gates of handle in order: key, page origin, name, argument size,
 * then parsing. What gets through goes by its name either to call_plugin, which asks for
 * permission before it looks the command up, or to the dispatcher. Answers from both return
 * through one wrapped callback that holds them to the reply limit, and refusals leave as failure
 * envelopes too.
 */
#include "shell/ipc_bridge.hpp"

#include <sodium.h>

#include <exception>
#include <memory>

#include "common/base64.hpp"
#include "shell/permissions/access_check.hpp"

namespace tessaloom::shell {
namespace {

// Failure texts echo what the page sent (names, paths); a NUL in them is shown as "\0", never raw.
std::string failure_envelope(std::string_view text) {
  std::string out = "e";
  // One byte is for the tag. A NUL takes two characters, so a, NUL, b becomes the five characters
  // ea\0b and the string may grow past this.
  out.reserve(text.size() + 1);
  for (char c : text) {
    if (c == '\0') {
      out += "\\0";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string not_found(std::string_view name) { return failure_envelope("Command " + std::string(name) + " not found"); }

bool same_key(std::string_view given, std::string_view expected) {
  // Sizes are compared first because sodium_memcmp reads the same number of bytes from both sides.
  // An empty launch key matches nothing, not even an empty given key.
  return given.size() == expected.size() && !expected.empty() &&
         sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace

bool is_app_origin(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  std::string_view rest = uri.substr(kAppOrigin.size());
  // The prefix alone is not enough: for an origin ending in localhost, a URI that goes on with
  // .example or :81 also starts with it, and fails here on its next character.
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

std::string envelope_of(const PluginReply& reply) {
  switch (reply.kind) {
    case PluginReply::Kind::json: return "o" + reply.body;
    case PluginReply::Kind::bytes: return "b" + base64_encode(reply.body);
    case PluginReply::Kind::failure: return failure_envelope(reply.body);
  }
  return failure_envelope("invalid reply");
}

std::string envelope_of(const CommandAnswer& answer) {
  if (answer.ok) return "o" + answer.json;
  // Back-end failures are JSON strings; the page receives their plain text.
  auto value = parse_json_strict(answer.json);
  // A JSON string "no file" reaches the page as no file, without the quotes; an object or text
  // that does not parse goes out as it stands.
  if (value && value->is_string()) return failure_envelope(value->get<std::string>());
  return failure_envelope(answer.json);
}

void IpcBridge::handle(std::string_view page_uri, const BridgeMessage& message,
                       EnvelopeFn reply) const {
  if (!same_key(message.key, launch_key_))
    return reply(failure_envelope("IPC call refused: it does not carry this launch's key"));
  if (!is_app_origin(page_uri))
    return reply(failure_envelope("IPC call refused: it does not come from the application's page"));

  // The system's calls would read such a name only up to the NUL: another command than named.
  if (message.cmd.find('\0') != std::string::npos) return reply(not_found(message.cmd));
  if (message.args.size() > limits_.max_argument_bytes) {
    return reply(failure_envelope("IPC call refused: the arguments of " + message.cmd + " take " +
                                  std::to_string(message.args.size()) + " bytes, more than the " +
                                  std::to_string(limits_.max_argument_bytes) + " a call may carry"));
  }
  // The name is copied because the answer may come after message is gone. The size counted is that
  // of the whole envelope, tag and base64 included: three bytes of data cost four.
  reply = [reply = std::move(reply), cmd = message.cmd, limit = limits_.max_reply_bytes](std::string envelope) {
    if (envelope.size() > limit) {
      const auto size = envelope.size();
      envelope = failure_envelope("The reply of " + cmd + " takes " + std::to_string(size) + " bytes, more than the " +
                                  std::to_string(limit) + " a call may carry");
    }
    reply(std::move(envelope));
  };

  auto args = parse_json_strict(message.args.empty() ? std::string_view("{}") : message.args,
                                kJsonMaxDepth);
  if (!args)
    return reply(failure_envelope("invalid args for command " + message.cmd + ": " + args.error()));

  if (message.cmd.starts_with("plugin:")) return call_plugin(message, std::move(*args), reply);

  const std::string name = message.cmd;
  auto answer = [reply](CommandAnswer a) { reply(envelope_of(a)); };
  bool handled = false;
  try {
    // Without a dispatcher this stays false, and the call ends as not found below.
    handled = dispatch_ && dispatch_(IpcCall{name, std::move(*args), answer});
  } catch (const std::exception& error) {
    // A fault in a handler must not cross the window system's callbacks; the page gets it.
    return reply(failure_envelope(error.what()));
  }
  if (!handled) reply(not_found(name));
}

void IpcBridge::call_plugin(const BridgeMessage& message, Json args, EnvelopeFn reply) const {
  const auto key = parse_plugin_key(message.cmd);
  // A name of no plug-in's form is granted by no access list.
  if (!key) return reply(failure_envelope(not_allowed_by_acl(message.cmd)));
  // Permission comes before the lookup, so a command that is not granted gets the permission
  // failure whether or not a plug-in has it.
  auto scopes = check_(PluginCommandRequest{*key, window_label_, kAppOrigin});
  if (!scopes) return reply(failure_envelope(scopes.error()));
  const PluginCommand* command = plugins_.find(*key);
  if (command == nullptr) return reply(not_found(message.cmd));
  PluginResponder responder([reply](PluginReply r) { reply(envelope_of(r)); });
  try {
    (*command)(PluginCall{std::string(key->command), std::move(args), std::move(*scopes), responder, &host_});
  } catch (const std::exception& error) {
    responder.reject(error.what());
  }
}

std::string make_launch_key() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // Two digits a byte plus the NUL that sodium_bin2hex writes make 65 characters, cut to 64 below
  // so that the NUL is no part of the key.
  std::string hex(sizeof bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, sizeof bytes);
  hex.pop_back();
  return hex;
}

}  // namespace tessaloom::shell
