#pragma once
// The shell's side of the page's IPC, free of any window: it checks each call's launch key and
// origin, sends "plugin:" calls through the permission check to their plug-in and every other
// name to the back end, and turns each answer into the string envelope the page script reads:
//   "o" + JSON text   resolve with the parsed value
//   "b" + base64      resolve with the bytes as a Uint8Array
//   "e" + text        reject with the plain text

#include <functional>
#include <string>
#include <string_view>

#include "common/app_origin.hpp"
#include "shell/app_context.hpp"
#include "shell/ipc_call.hpp"
#include "shell/plugin_registry.hpp"

namespace tessaloom::shell {

// True when a URI belongs to the app's origin (scheme, host and port exactly).
bool is_app_origin(std::string_view uri);

// One posted call as the page script sends it; args is the JSON text of the arguments.
struct BridgeMessage {
  std::string key;
  std::string cmd;
  std::string args;
};

// How much one call may carry each way. Beyond these the call fails with a text that says so,
// instead of taking the window's memory with it. A reply holds a 512 MiB file as base64.
struct IpcLimits {
  std::size_t max_argument_bytes = std::size_t{256} << 20;
  std::size_t max_reply_bytes = std::size_t{768} << 20;
};

// After a call whose arguments or reply reach this size, the window hands freed heap back to
// the system (platform::return_free_memory_to_system): one large call must not keep its memory.
// It waits a moment first: a plug-in's worker frees the call's data only after it has answered.
inline constexpr std::size_t kLargeCallBytes = std::size_t{8} << 20;
inline constexpr int kReturnMemoryDelayMs = 1000;

using EnvelopeFn = std::function<void(std::string envelope)>;
using PluginCheckFn = std::function<Result<CommandScopes>(const PluginCommandRequest&)>;

std::string envelope_of(const PluginReply& reply);
std::string envelope_of(const CommandAnswer& answer);

class IpcBridge {
 public:
  IpcBridge(std::string launch_key, std::string window_label, PluginCheckFn check,
            const PluginRegistry& plugins, PluginHost& host, DispatchFn dispatch)
      : launch_key_(std::move(launch_key)),
        window_label_(std::move(window_label)),
        check_(std::move(check)),
        plugins_(plugins),
        host_(host),
        dispatch_(std::move(dispatch)) {}

  // page_uri: the URI of the top frame that the message came through. The reply is called
  // exactly once, possibly later and from another thread. A name holding a NUL is no command.
  void handle(std::string_view page_uri, const BridgeMessage& message, EnvelopeFn reply) const;

  void set_limits(IpcLimits limits) { limits_ = limits; }

 private:
  void call_plugin(const BridgeMessage& message, Json args, EnvelopeFn reply) const;

  std::string launch_key_;
  std::string window_label_;
  PluginCheckFn check_;
  const PluginRegistry& plugins_;
  PluginHost& host_;
  DispatchFn dispatch_;
  IpcLimits limits_;
};

// A fresh launch key: 32 bytes from the system's random source, in hex.
std::string make_launch_key();

}  // namespace tessaloom::shell
