#pragma once
// A PluginHost without a window, for testing plug-ins and the bridge: main-thread jobs run at
// once, channel messages are recorded per channel id, the page zoom, exit and restart are recorded.

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/plugin.hpp"

namespace tessaloom::testing {

class FakePluginHost : public shell::PluginHost {
 public:
  FakePluginHost();  // with the application's built-in context and an empty asset table
  explicit FakePluginHost(shell::AppContext context) : context_(std::move(context)) {}

  const shell::AppContext& context() const override { return context_; }
  Result<shell::Channel> channel(const Json& argument) override;
  void run_on_main_thread(std::function<void()> job) override { job(); }
  shell::NativeWindow* main_window() override { return nullptr; }
  void set_page_zoom(double factor) override { page_zoom = factor; }
  void exit(int code) override { exit_code = code; }
  void restart() override { restarted = true; }

  std::vector<Json> messages(std::uint64_t channel) const;

  std::optional<double> page_zoom;
  std::optional<int> exit_code;
  bool restarted = false;

 private:
  shell::AppContext context_;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::vector<Json>> messages_;
};

// Runs a plug-in command as the shell would and returns its reply once it has answered
// (waiting up to a few seconds for answers from worker threads).
std::optional<shell::PluginReply> call_plugin_command(const shell::Plugin& plugin,
                                                      std::string_view command, Json args,
                                                      shell::PluginHost& host,
                                                      shell::CommandScopes scopes = {});

}  // namespace tessaloom::testing
