/*
 * These tests drive the bridge between page and native code with hand-made messages and compare
 * the text envelopes it sends back. An envelope starts with one letter: "o" for a JSON result, "e"
 * for a failure text, "b" for base64 bytes. A message has to pass the key and origin check first;
 * plug-in names then go through the permission check to the registry, and other names go to the
 * back-end dispatcher. The fixture replaces permission check and dispatcher with recording
 * lambdas, so a test can show how far a call got. The remaining tests cover the responder, key
 * parsing, plug-in start-up and channel arguments on their own.
 */
#include "shell/ipc_bridge.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/fake_plugin_host.hpp"

namespace tessaloom::shell {
namespace {

// The refusal rows below differ from this key in content, in being one character short, or in
// being one too long.
const std::string kKey(64, 'a');

// Members are built in declaration order, so host and registry must stay above the bridge, whose
// constructor takes them. The lambdas read the two switches when they run, which lets a test flip
// them between calls.
struct BridgeFixture : ::testing::Test {
  testing::FakePluginHost host;
  PluginRegistry plugins;
  std::vector<IpcCall> dispatched;
  bool dispatch_knows = true;
  std::vector<std::string> checked;
  bool allow_plugins = true;

  IpcBridge bridge{kKey, "main",
                   [this](const PluginCommandRequest& r) -> Result<CommandScopes> {
                     // Recorded before the switch is tested, so refused keys show up in the list
                     // too.
                     checked.emplace_back(r.key.text);
                     if (!allow_plugins) return Failure{"Command " + std::string(r.key.text) + " not allowed by ACL"};
                     return CommandScopes{{Json{{"path", "$DOCUMENT/**"}}}, {}};
                   },
                   plugins, host,
                   [this](IpcCall call) {
                     // False tells the bridge that the back end has no such command; the call is
                     // then dropped and the bridge itself must answer.
                     if (!dispatch_knows) return false;
                     dispatched.push_back(std::move(call));
                     return true;
                   }};

  // Returns the envelope if the answer came before handle() returned, otherwise nullopt. The
  // result is a copy, so a later answer does not show in it; tests that answer later call handle()
  // with a callback of their own.
  std::optional<std::string> send(BridgeMessage message,
                                  std::string_view uri = "tessaloom://localhost/") {
    // Shared, so a dispatched call that a test answers later still writes into live memory.
    auto envelope = std::make_shared<std::optional<std::string>>();
    bridge.handle(uri, message, [envelope](std::string e) {
      EXPECT_FALSE(*envelope) << "answered twice";
      *envelope = std::move(e);
    });
    return *envelope;
  }
};

TEST_F(BridgeFixture, RefusesCallsWithoutTheLaunchKeyOrFromAnotherOrigin) {
  struct Case {
    std::string key;
    std::string uri;
    // Path, query and fragment do not matter to the origin; scheme, host and port do.
    // "localhost.evil" guards against comparing by prefix.
    bool allowed;
  } cases[] = {
      {kKey, "tessaloom://localhost/", true},
      {kKey, "tessaloom://localhost/settings?tab=keys#top", true},
      {kKey, "tessaloom://localhost", true},
      {"", "tessaloom://localhost/", false},
      {std::string(64, 'b'), "tessaloom://localhost/", false},
      {kKey.substr(1), "tessaloom://localhost/", false},
      {kKey + "a", "tessaloom://localhost/", false},
      {kKey, "tessaloom://localhost.evil/", false},
      {kKey, "tessaloom://localhost:8080/", false},
      {kKey, "http://localhost/", false},
      {kKey, "about:blank", false},
      {kKey, "", false},
  };
  for (const auto& c : cases) {
    dispatched.clear();
    // For an allowed call the envelope stays empty, because the recorded call is never answered
    // here; the dispatch count is what proves acceptance.
    auto envelope = send({c.key, "get_media_server_port", "{}"}, c.uri);
    EXPECT_EQ(dispatched.size(), c.allowed ? 1u : 0u) << c.key << " " << c.uri;
    if (!c.allowed) {
      ASSERT_TRUE(envelope);
      EXPECT_TRUE(envelope->starts_with("eIPC call refused")) << *envelope;
    }
  }
}

TEST_F(BridgeFixture, BackEndCallsGetParsedArgumentsAndPlainFailureTexts) {
  // With a repeated name the last value wins, so only {"b":2} reaches the back end. False means
  // that the call is still waiting for its answer.
  EXPECT_FALSE(send({kKey, "save_output_to_disk", R"({"req":{"a":1},"req":{"b":2}})"}));
  ASSERT_EQ(dispatched.size(), 1u);
  EXPECT_EQ(dispatched[0].name, "save_output_to_disk");
  EXPECT_EQ(std::get<Json>(dispatched[0].args), (Json{{"req", {{"b", 2}}}}));

  std::vector<std::string> replies;
  bridge.handle("tessaloom://localhost/", {kKey, "x", ""},
                [&](std::string e) { replies.push_back(std::move(e)); });
  ASSERT_EQ(dispatched.size(), 2u);
  EXPECT_EQ(std::get<Json>(dispatched[1].args), Json::object());  // no arguments: {}
  // Answered in reverse order to show that a reply goes to its own caller: the first call's answer
  // lands in the slot that send() made, so replies holds just the second one, its JSON unchanged
  // behind the "o".
  dispatched[1].answer({true, R"({"port":5})"});
  dispatched[0].answer({false, R"("Failed to write file: disk \"full\"")"});
  EXPECT_EQ(replies, (std::vector<std::string>{R"(o{"port":5})"}));

  dispatch_knows = false;
  EXPECT_EQ(send({kKey, "x", "{}"}), "eCommand x not found");
}

TEST_F(BridgeFixture, RefusesArgumentsThatAreNotStrictJsonOrNestTooDeep) {
  std::string deep = std::string(200, '[') + std::string(200, ']');
  // An unfinished object, an object after a byte order mark, and 200 nested arrays, which are
  // well-formed but too deep.
  for (std::string args : {std::string("{"), std::string("\xEF\xBB\xBF{}"),
                           "{\"req\":" + deep + "}"}) {
    auto envelope = send({kKey, "save_output_to_disk", args});
    ASSERT_TRUE(envelope);
    EXPECT_TRUE(envelope->starts_with("einvalid args for command save_output_to_disk")) << *envelope;
  }
  EXPECT_TRUE(dispatched.empty());
}

TEST_F(BridgeFixture, ANameHoldingANulIsNoCommand) {
  std::vector<PluginCall> calls;
  // The names below would equal these registered commands if something on the way stopped reading
  // at the NUL, so calls would then no longer be empty.
  plugins.add(Plugin{"process", {{"exit", [&](PluginCall call) { calls.push_back(call); }}}, {}});
  plugins.add(Plugin{"app", {{"version", [&](PluginCall call) { calls.push_back(call); }}}, {}});
  // The lengths are spelled out because a string built from a plain literal ends at the first NUL:
  // 19 characters, the NUL and "junk" make 24. The envelope shows the NUL as a backslash and a
  // zero.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("plugin:process|exit\0junk", 24), "eCommand plugin:process|exit\\0junk not found"},
      {std::string("plugin:app|version\0", 19), "eCommand plugin:app|version\\0 not found"},
      {std::string("get_media_server_port\0x", 23), "eCommand get_media_server_port\\0x not found"},
      {std::string("\0", 1), "eCommand \\0 not found"},
  };
  for (const auto& [name, envelope] : cases) {
    EXPECT_EQ(send({kKey, name, "{}"}), envelope);
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(dispatched.empty());
  EXPECT_TRUE(checked.empty()) << "refused before the permission check";

  // No failure text carries a raw NUL, whoever wrote it.
  plugins.add(Plugin{"sql", {{"load", [](PluginCall call) { call.respond.reject(std::string("bad name a\0b", 12)); }}}, {}});
  EXPECT_EQ(send({kKey, "plugin:sql|load", "{}"}), "ebad name a\\0b");
}

TEST_F(BridgeFixture, ArgumentsAndRepliesHaveASizeBound) {
  // Small limits let short strings cross them.
  bridge.set_limits({.max_argument_bytes = 100, .max_reply_bytes = 50});
  plugins.add(Plugin{"fs",
                     {{"read_file", [](PluginCall call) { call.respond.resolve_bytes(std::string(60, 'x')); }},
                      {"exists", [](PluginCall call) { call.respond.resolve(true); }}},
                     {}});
  // 9 characters before the path, 100 in it and 2 after it give the 111 bytes named in the
  // refusal.
  const std::string big = R"({"path":")" + std::string(100, 'a') + R"("})";
  EXPECT_EQ(send({kKey, "plugin:fs|exists", big}),
            "eIPC call refused: the arguments of plugin:fs|exists take 111 bytes, more than the 100 a call may carry");
  EXPECT_EQ(send({kKey, "plugin:fs|exists", R"({"path":"/x"})"}), "otrue");
  // The bound applies to the finished envelope, not the raw data: 60 bytes become 80 in base64,
  // and the leading "b" makes 81.
  EXPECT_EQ(send({kKey, "plugin:fs|read_file", R"({"path":"/x"})"}),
            "eThe reply of plugin:fs|read_file takes 81 bytes, more than the 50 a call may carry");

  // A back-end answer passes the same bound on its way back.
  std::vector<std::string> replies;
  bridge.handle("tessaloom://localhost/", {kKey, "save_output_to_disk", "{}"},
                [&](std::string e) { replies.push_back(std::move(e)); });
  ASSERT_EQ(dispatched.size(), 1u);
  // 60 letters, two quotes and the leading "o" make 63.
  dispatched[0].answer({true, "\"" + std::string(60, 'y') + "\""});
  EXPECT_EQ(replies, (std::vector<std::string>{
                         "eThe reply of save_output_to_disk takes 63 bytes, more than the 50 a call may carry"}));
}

TEST_F(BridgeFixture, PluginCallsPassThePermissionCheckBeforeTheirPlugin) {
  std::vector<PluginCall> calls;
  plugins.add(Plugin{"fs", {{"read_file", [&](PluginCall call) { calls.push_back(call); }}}, {}});

  // The text of the check's refusal must reach the page unchanged behind the "e", and the plug-in
  // must not run.
  allow_plugins = false;
  EXPECT_EQ(send({kKey, "plugin:fs|read_file", R"({"path":"/x"})"}),
            "eCommand plugin:fs|read_file not allowed by ACL");
  EXPECT_TRUE(calls.empty());

  allow_plugins = true;
  // The plug-in only stores the call, so no envelope comes back yet.
  EXPECT_FALSE(send({kKey, "plugin:fs|read_file", R"({"path":"/x"})"}));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, "read_file");
  EXPECT_EQ(calls[0].args, (Json{{"path", "/x"}}));
  // The scopes returned by the permission check travel with the call, so the plug-in can apply
  // them to its arguments.
  EXPECT_EQ(calls[0].scopes.allow.at(0), (Json{{"path", "$DOCUMENT/**"}}));
  EXPECT_EQ(calls[0].host, &host);
  EXPECT_TRUE(dispatched.empty()) << "plug-in names never reach the back end";

  EXPECT_EQ(send({kKey, "plugin:fs|write_file", "{}"}), "eCommand plugin:fs|write_file not found");
  EXPECT_EQ(send({kKey, "plugin:sql|load", "{}"}), "eCommand plugin:sql|load not found");
  // The check ran even for a plug-in that is not registered, so permission is decided before the
  // registry is searched.
  EXPECT_EQ(checked.back(), "plugin:sql|load");
}

TEST(PluginResponder, AnswersOnceInTheEnvelopeThePageReads) {
  std::vector<std::string> envelopes;
  PluginResponder responder([&](PluginReply r) { envelopes.push_back(envelope_of(r)); });
  // Copies share one answered state: whichever answers first wins, and later answers through
  // either object are dropped without an error.
  PluginResponder copy = responder;
  EXPECT_FALSE(copy.answered());
  // The explicit length keeps the leading zero byte; 00 FF 10 is "AP8Q" in base64.
  copy.resolve_bytes(std::string("\x00\xff\x10", 3));
  responder.reject("too late");
  responder.resolve(Json{{"a", 1}});
  EXPECT_TRUE(responder.answered());
  EXPECT_EQ(envelopes, std::vector<std::string>{"bAP8Q"});

  EXPECT_EQ(envelope_of(PluginReply{PluginReply::Kind::json, "[1,\"x\"]"}), "o[1,\"x\"]");
  EXPECT_EQ(envelope_of(PluginReply{PluginReply::Kind::failure, "no such file"}), "eno such file");
  // Back-end failures arrive as JSON strings and are unquoted for the page, while successful JSON
  // passes through as it is.
  EXPECT_EQ(envelope_of(CommandAnswer{false, "\"Invalid file key\""}), "eInvalid file key");
  EXPECT_EQ(envelope_of(CommandAnswer{true, "null"}), "onull");
}

TEST(PluginKeys, ParseOnlyTheFullForm) {
  struct Case {
    std::string_view key;
    // Both names must be non-empty, and the "plugin:" prefix is required in lower case.
    std::optional<std::pair<std::string_view, std::string_view>> parsed;
  } cases[] = {
      {"plugin:fs|read_file", {{"fs", "read_file"}}},
      {"plugin:sql|load", {{"sql", "load"}}},
      {"plugin:fs", std::nullopt},
      {"plugin:|read_file", std::nullopt},
      {"plugin:fs|", std::nullopt},
      {"fs|read_file", std::nullopt},
      {"Plugin:fs|read_file", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = parse_plugin_key(c.key);
    // Must stop the test on a mismatch, since the lines below dereference the expected value.
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.key;
    if (parsed) {
      EXPECT_EQ(parsed->plugin, c.parsed->first);
      EXPECT_EQ(parsed->command, c.parsed->second);
    }
  }
}

TEST(PluginRegistry, InitialisesInOrderWithSettingsAndStopsAtTheFirstFailure) {
  testing::FakePluginHost host;
  std::vector<std::string> order;
  // Makes a plug-in that logs its name and settings before it succeeds or fails. Name and flag are
  // captured by value because the initialiser runs after this lambda has returned.
  auto plugin = [&](std::string name, bool fails) {
    return Plugin{name, {}, [&order, name, fails](PluginHost&, const Json& settings) -> Status {
                    order.push_back(name + "=" + settings.dump());
                    if (fails) return Failure{"boom"};
                    return success();
                  }};
  };
  PluginRegistry registry;
  registry.add(plugin("updater", false));
  registry.add(plugin("sql", true));
  registry.add(plugin("fs", false));
  auto status = registry.initialise_all(host, host.context().config.plugins);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "plugin sql failed to initialize: boom");
  // Two entries prove that "fs", added after the failing plug-in, was never initialised. Each
  // plug-in that ran saw only the settings stored under its own name.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_TRUE(order[0].starts_with("updater={\"endpoints\":[")) << order[0];
  EXPECT_EQ(order[1], R"(sql={"preload":["sqlite:tessaloom.db"]})");
}

TEST(ChannelArguments, OnlyTheChannelWireFormCounts) {
  // Only an object with this single member and a non-negative integer counts. A negative number
  // must not wrap into a large unsigned id, and a second member makes the object ordinary data.
  EXPECT_EQ(channel_id(Json{{"__tessaloomChannel", 7}}), 7u);
  EXPECT_EQ(channel_id(Json{{"__tessaloomChannel", -7}}), std::nullopt);
  EXPECT_EQ(channel_id(Json{{"__tessaloomChannel", "7"}}), std::nullopt);
  EXPECT_EQ(channel_id(Json{{"__tessaloomChannel", 7}, {"x", 1}}), std::nullopt);
  EXPECT_EQ(channel_id(Json(7)), std::nullopt);
}

}  // namespace
}  // namespace tessaloom::shell
