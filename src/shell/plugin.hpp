#pragma once
// The seam between the shell and its plug-ins. A plug-in is a plain record: its name, its
// commands by name, an optional set-up step and nothing else. The shell routes every allowed
// "plugin:<name>|<command>" call of the page to the command with the call's parsed JSON
// arguments and a responder that answers the page exactly once. No platform type is needed to
// build or test a plug-in: tests hand it a fake PluginHost.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/result.hpp"
#include "shell/permission_check.hpp"

namespace tessaloom::shell {

struct AppContext;

// The platform's window, opaque here: only the platform layer (src/shell/gtk) looks inside.
struct NativeWindow;

// What reaches the page for one call: a JSON value, raw bytes (a Uint8Array in the page) or a
// failure (the page's promise rejects with the plain text).
struct PluginReply {
  enum class Kind { json, bytes, failure };
  Kind kind = Kind::json;
  std::string body;  // JSON text, the bytes, or the failure text
};

// Answers one call. Only the first answer counts; later ones are ignored. Copies share the
// answer, so a command may hand it to a worker thread; safe to call from any thread.
class PluginResponder {
 public:
  explicit PluginResponder(std::function<void(PluginReply)> sink);

  void resolve(const Json& value) const;
  void resolve_bytes(std::string bytes) const;
  void reject(std::string_view message) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A channel that the page made with __TESSALOOM_IPC__.channel(onMessage) and passed as an
// argument value (for example the updater's `onEvent`). Each send delivers one JSON value to
// onMessage, in the order sent; safe to call from any thread.
struct Channel {
  std::function<void(const Json& message)> send;
};

// The wire form of a channel argument: {"__tessaloomChannel": <id>}. Nothing else is a channel.
std::optional<std::uint64_t> channel_id(const Json& argument);

// What a plug-in may ask of the shell.
class PluginHost {
 public:
  virtual ~PluginHost() = default;

  // The built-in configuration; lives as long as the process.
  virtual const AppContext& context() const = 0;

  // The channel behind an argument value; a failure text when the value is not a channel.
  virtual Result<Channel> channel(const Json& argument) = 0;

  // Runs a job on the main thread (every GTK call must happen there). Commands are called on
  // the main thread already; use this from worker threads.
  virtual void run_on_main_thread(std::function<void()> job) = 0;

  // The window "main" for parenting dialogs; null when there is none (tests).
  virtual NativeWindow* main_window() = 0;

  // Draws the page `factor` times its size (1: as laid out). The page's CSS pixels, its pointer
  // positions and its window size all follow, so no page code needs to know the factor.
  virtual void set_page_zoom(double factor) = 0;

  // Ends the process with this code once the current main-loop turn is done.
  virtual void exit(int code) = 0;

  // Starts the application again with its original arguments, then ends this process.
  virtual void restart() = 0;
};

// One call of a plug-in command.
struct PluginCall {
  std::string command;     // the command's name within its plug-in, e.g. "read_file"
  Json args;               // the call's arguments, a JSON object ({} when the page sent none)
  CommandScopes scopes;    // the scope entries that the permission check granted this call
  PluginResponder respond;
  PluginHost* host = nullptr;
};

// Called on the main thread. Must not block: slow work goes to a thread of the plug-in's own
// and answers from there.
using PluginCommand = std::function<void(PluginCall call)>;

struct Plugin {
  std::string name;  // "sql", "fs", ...: the <name> of "plugin:<name>|<command>"
  std::map<std::string, PluginCommand, std::less<>> commands;
  // Runs once, before the window opens, in registration order, with the plug-in's section of
  // the configuration's plug-in settings (null when it has none). A failure stops start-up.
  std::function<Status(PluginHost& host, const Json& settings)> initialise;
};

}  // namespace tessaloom::shell
