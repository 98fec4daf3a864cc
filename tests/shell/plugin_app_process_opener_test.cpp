// The small plug-ins: application identity, process exit and restart, the opener's scope and the
// web view's zoom.

#include <gtest/gtest.h>

#include "shell/core_plugins.hpp"
#include "shell/plugins/opener/opener_plugin.hpp"
#include "support/fake_plugin_host.hpp"

namespace tessaloom {
namespace {

using shell::PluginReply;

// Scopes default to empty for commands that need none. A missing answer is recorded without
// stopping, since a function that returns a value cannot use the asserting form, and the failure
// reply put in its place makes the caller's own checks fail too.
PluginReply run(const shell::Plugin& plugin, std::string_view command, Json args, shell::PluginHost& host,
                shell::CommandScopes scopes = {}) {
  auto reply = testing::call_plugin_command(plugin, command, std::move(args), host, std::move(scopes));
  EXPECT_TRUE(reply.has_value()) << command;
  return reply.value_or(PluginReply{PluginReply::Kind::failure, "no answer"});
}

TEST(AppPlugin, AnswersTheIdentity) {
  testing::FakePluginHost host;
  const auto app = shell::make_app_plugin();
  // Bodies are JSON text, so a string answer carries its quotes.
  EXPECT_EQ(run(app, "version", {}, host).body, "\"0.1.3\"");
  EXPECT_EQ(run(app, "name", {}, host).body, "\"Tessaloom\"");
  EXPECT_EQ(run(app, "identifier", {}, host).body, "\"com.tessaloom.app\"");
  EXPECT_EQ(run(app, "shell_version", {}, host).body, "\"0.1.3\"");
}

TEST(ProcessPlugin, ExitsWithTheCodeAndRestarts) {
  testing::FakePluginHost host;
  const auto process = shell::make_process_plugin();
  EXPECT_EQ(run(process, "restart", {}, host).body, "null");
  EXPECT_TRUE(host.restarted);
  EXPECT_EQ(run(process, "exit", {{"code", 3}}, host).body, "null");
  EXPECT_EQ(host.exit_code, 3);
  // Clears the 3 from the call before, so that the check after the refused call can tell "not
  // exited" from an old value.
  host.exit_code.reset();
  EXPECT_EQ(run(process, "exit", {{"code", "3"}}, host).kind, PluginReply::Kind::failure);
  EXPECT_FALSE(host.exit_code.has_value());
  // Without a code the exit still happens, with 0. The optional has to hold a value for this
  // comparison to succeed.
  run(process, "exit", {}, host);
  EXPECT_EQ(host.exit_code, 0);
}

TEST(WebviewPlugin, SetsThePageZoomOnlyToAUsableFactor) {
  testing::FakePluginHost host;
  const auto webview = shell::make_webview_plugin();
  EXPECT_EQ(run(webview, "set_webview_zoom", {{"value", 1.25}}, host).body, "null");
  EXPECT_EQ(host.page_zoom, 1.25);
  // A whole number is accepted like a fraction. It also leaves the zoom at 1.0, the value the
  // refused calls below must not change.
  EXPECT_EQ(run(webview, "set_webview_zoom", {{"value", 1}}, host).body, "null");
  EXPECT_EQ(host.page_zoom, 1.0);

  // Numbers that are too small or too large, a number written as text, and null all get the same
  // kind of refusal.
  for (const Json& refused : {Json(0), Json(-1.5), Json(0.1), Json(11), Json(1e308), Json("1.25"), Json(nullptr)}) {
    const auto reply = run(webview, "set_webview_zoom", {{"value", refused}}, host);
    EXPECT_EQ(reply.kind, PluginReply::Kind::failure) << refused;
  }
  EXPECT_EQ(run(webview, "set_webview_zoom", {}, host).kind, PluginReply::Kind::failure);
  EXPECT_EQ(host.page_zoom, 1.0) << "a refused factor leaves the zoom as it was";
}

TEST(OpenerPlugin, OpensOnlyUrlsInsideItsScopeWithTheDefaultHandler) {
  testing::FakePluginHost host;
  std::vector<std::string> opened;
  // Records the URL in place of opening it, so the test sees exactly what would reach the handler.
  const auto opener = shell::make_opener_plugin([&](const std::string& url) -> Status {
    opened.push_back(url);
    return success();
  });
  shell::CommandScopes scopes;
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"})
    scopes.allow.push_back(Json{{"url", pattern}});

  for (const char* url : {"https://example.com/docs", "http://127.0.0.1:9/", "mailto:a@example.com", "tel:+1"})
    EXPECT_EQ(run(opener, "open_url", {{"url", url}}, host, scopes).kind, PluginReply::Kind::json) << url;
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/docs", "http://127.0.0.1:9/",
                                              "mailto:a@example.com", "tel:+1"}));
  // Emptied so that the check at the end covers the refused calls alone.
  opened.clear();

  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/x", "ssh://host", "/usr/bin/xterm"}) {
    const auto reply = run(opener, "open_url", {{"url", url}}, host, scopes);
    EXPECT_EQ(reply.kind, PluginReply::Kind::failure) << url;
    // The message repeats the URL in full, and this wording is compared exactly.
    EXPECT_EQ(reply.body, std::string("Not allowed to open url ") + url);
  }
  // The URL itself is in scope; asking for a particular program is what gets it refused.
  EXPECT_EQ(run(opener, "open_url", {{"url", "https://example.com"}, {"with", "firefox"}}, host, scopes).kind,
            PluginReply::Kind::failure);
  // Empty scopes allow nothing: a missing allow list is not taken as permission for every URL.
  EXPECT_EQ(run(opener, "open_url", {{"url", "https://example.com"}}, host, {}).kind, PluginReply::Kind::failure);
  EXPECT_TRUE(opened.empty());

  // The handler's own message comes back as the body unchanged, so the page learns why opening
  // failed.
  const auto failing = shell::make_opener_plugin([](const std::string&) -> Status { return Failure{"no handler"}; });
  EXPECT_EQ(run(failing, "open_url", {{"url", "https://example.com"}}, host, scopes).body, "no handler");
}

}  // namespace
}  // namespace tessaloom
