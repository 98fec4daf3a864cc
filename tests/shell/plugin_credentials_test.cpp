// The credentials plug-in over a fake store, and the Secret Service store against a real
// GNOME Keyring, a bus with no Secret Service, no bus at all, a service that never answers and
// a stand-in service that asks the user (run by secret_service_env.sh).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "shell/platform.hpp"
#include "shell/plugins/credentials/credentials_plugin.hpp"
#include "support/fake_plugin_host.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using shell::PluginReply;

// Keeps keys in memory. Each call first reports that it waits, then fails if broken, and touches
// the map last, so a failed call changes nothing.
class FakeStore : public CredentialStore {
 public:
  Result<std::optional<std::string>> get(const std::string& provider, const WaitingForUserFn& waiting) override {
    // The callback may be empty, so it is tested before it is called.
    if (asks_user && waiting) waiting();
    if (broken) return Failure{"store unavailable"};
    const auto it = keys.find(provider);
    // A missing key is a success holding an empty optional; Failure is kept for a store that
    // cannot answer.
    return it == keys.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
  }
  Status set(const std::string& provider, const std::string& key, const WaitingForUserFn& waiting) override {
    if (asks_user && waiting) waiting();
    if (broken) return Failure{"store unavailable"};
    keys[provider] = key;
    return success();
  }
  Status remove(const std::string& provider, const WaitingForUserFn& waiting) override {
    if (asks_user && waiting) waiting();
    if (broken) return Failure{"store unavailable"};
    // Erasing a key that is not there does nothing, so removing twice succeeds.
    keys.erase(provider);
    return success();
  }
  std::map<std::string, std::string> keys;
  bool broken = false;
  bool asks_user = false;  // every call waits on the user first
};

// Each call gets a host of its own, so calls made from several threads share no host state.
// Messages sent to a channel are lost with it; tests that read them keep their own host.
PluginReply run(const shell::Plugin& plugin, std::string_view command, Json args) {
  testing::FakePluginHost host;
  auto reply = testing::call_plugin_command(plugin, command, std::move(args), host);
  EXPECT_TRUE(reply.has_value()) << command;
  return reply.value_or(PluginReply{PluginReply::Kind::failure, "no answer"});
}

TEST(CredentialsPlugin, GetSetDeleteForTheTwoProviders) {
  auto store = std::make_shared<FakeStore>();
  const auto plugin = shell::make_credentials_plugin(store);
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "set", {{"provider", "fal"}, {"key", "fal-key-1"}}).body, "null");
  EXPECT_EQ(run(plugin, "set", {{"provider", "replicate"}, {"key", "r8_key"}}).body, "null");
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "\"fal-key-1\"");
  EXPECT_EQ(run(plugin, "delete", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "delete", {{"provider", "fal"}}).body, "null");  // nothing left: still fine
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "null");
  // Compares the whole map, so it also shows that deleting one provider's key left the other's in
  // place.
  EXPECT_EQ(store->keys, (std::map<std::string, std::string>{{"replicate", "r8_key"}}));
}

TEST(CredentialsPlugin, RefusesBadArgumentsAndPassesStoreFailuresOn) {
  auto store = std::make_shared<FakeStore>();
  const auto plugin = shell::make_credentials_plugin(store);
  // A missing provider, an unknown one, the wrong letter case and a number: names must match
  // exactly and are not normalised.
  for (const Json& args : {Json::object(), Json{{"provider", "openai"}}, Json{{"provider", "FAL"}}, Json{{"provider", 1}}})
    EXPECT_EQ(run(plugin, "get", args).kind, PluginReply::Kind::failure) << args.dump();
  // Control characters (a NUL would cut the key short for some readers) and sizes no service
  // hands out are refused before the keyring sees them.
  for (const Json& key : {Json(""), Json(42), Json(), Json(std::string("fal\0tail", 8)), Json("fal-key\n"),
                          Json("fal\x7f"), Json(std::string(4097, 'k')), Json(std::string(8 << 20, 'k'))}) {
    const auto reply = run(plugin, "set", {{"provider", "fal"}, {"key", key}});
    // The largest key here is eight megabytes, so the failure text is cut to its first 40
    // characters.
    EXPECT_EQ(reply.kind, PluginReply::Kind::failure) << key.dump().substr(0, 40);
  }
  // The replies alone would not show a key that was stored and then reported as refused.
  EXPECT_TRUE(store->keys.empty());
  // 4096 bytes is the longest key accepted, one less than the refused 4097 above. The next key
  // shows that letters outside ASCII are not treated as control characters.
  EXPECT_EQ(run(plugin, "set", {{"provider", "fal"}, {"key", std::string(4096, 'k')}}).kind, PluginReply::Kind::json);
  EXPECT_EQ(run(plugin, "set", {{"provider", "fal"}, {"key", "fal-é-key"}}).kind, PluginReply::Kind::json);
  store->keys.clear();

  // The same arguments would now succeed with a working store, so the failure has to come from the
  // store, and its text is passed on exactly, without the key.
  store->broken = true;
  const auto failed = run(plugin, "set", {{"provider", "fal"}, {"key", "secret-value"}});
  EXPECT_EQ(failed.kind, PluginReply::Kind::failure);
  EXPECT_EQ(failed.body, "store unavailable");
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "store unavailable");
}

// The form in which a page hands over a channel; the number is the id under which the host's
// messages are read back.
const Json kEvents = {{"__tessaloomChannel", 1}};
const Json kWaitingForKeyring = {{"event", "WaitingForKeyring"}};

TEST(CredentialsPlugin, TellsTheEventChannelWhenTheStoreWaitsOnTheUser) {
  auto store = std::make_shared<FakeStore>();
  const auto plugin = shell::make_credentials_plugin(store);
  testing::FakePluginHost host;
  // Uses the one host of this test, unlike run(), so messages from successive calls add up and can
  // be counted.
  auto call = [&](std::string_view command, Json args) {
    return testing::call_plugin_command(plugin, command, std::move(args), host).value();
  };
  EXPECT_EQ(call("set", {{"provider", "fal"}, {"key", "k1"}, {"onEvent", kEvents}}).body, "null");
  EXPECT_TRUE(host.messages(1).empty());  // no question asked, nothing said

  store->asks_user = true;
  EXPECT_EQ(call("set", {{"provider", "fal"}, {"key", "k2"}, {"onEvent", kEvents}}).body, "null");
  EXPECT_EQ(call("get", {{"provider", "fal"}, {"onEvent", kEvents}}).body, "\"k2\"");
  EXPECT_EQ(call("delete", {{"provider", "fal"}, {"onEvent", kEvents}}).body, "null");
  EXPECT_EQ(host.messages(1), (std::vector<Json>{kWaitingForKeyring, kWaitingForKeyring, kWaitingForKeyring}));
  // The store still waits on the user here. With a null channel there is nobody to tell, and the
  // call goes on without the message.
  EXPECT_EQ(call("get", {{"provider", "fal"}, {"onEvent", nullptr}}).body, "null");  // no channel: fine

  // The delete above left the store empty, so finding it empty now proves that the bad channel was
  // refused before the key was saved.
  const auto refused = call("set", {{"provider", "fal"}, {"key", "k3"}, {"onEvent", 7}});
  EXPECT_EQ(refused.kind, PluginReply::Kind::failure);
  EXPECT_TRUE(store->keys.empty());
}

// Whether any file below the home folder holds the text: the key must never be written in the clear.
bool home_contains(const std::string& text) {
  // Without this variable there is no folder to search, and the answer is false.
  const char* home = std::getenv("TESSALOOM_TEST_HOME");
  if (home == nullptr) return false;
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    if (!entry.is_regular_file()) continue;
    // Read as raw bytes and searched as one text, so line ends and binary content around the key
    // do not hide it.
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    if (content.str().find(text) != std::string::npos) return true;
  }
  return false;
}

// An unset variable becomes an empty text, which equals none of the mode names, so a plain run
// skips all tests that need a prepared bus.
std::string secret_service_mode() {
  const char* mode = std::getenv("TESSALOOM_TEST_SECRET_SERVICE");
  return mode == nullptr ? "" : mode;
}

TEST(CredentialsSecretService, KeysLiveOnlyInTheKeyring) {
  if (secret_service_mode() != "keyring") GTEST_SKIP() << "runs under secret_service_env.sh keyring";
  const auto plugin = shell::make_credentials_plugin(shell::make_credential_store());
  const std::string key = "fal-test-key-7c1f0e";
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "set", {{"provider", "fal"}, {"key", key}}).body, "null");
  EXPECT_EQ(run(plugin, "set", {{"provider", "replicate"}, {"key", "r8_other"}}).body, "null");
  // The new value starts with the old one, so the single search of the home folder below finds
  // either of them.
  EXPECT_EQ(run(plugin, "set", {{"provider", "fal"}, {"key", key + "-2"}}).body, "null");  // replaces
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "\"" + key + "-2\"");
  EXPECT_EQ(run(plugin, "get", {{"provider", "replicate"}}).body, "\"r8_other\"");
  EXPECT_FALSE(home_contains(key));  // the keyring file on disk is encrypted
  EXPECT_EQ(run(plugin, "delete", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "null");
  // The two providers are separate items: deleting one must leave the other readable.
  EXPECT_EQ(run(plugin, "get", {{"provider", "replicate"}}).body, "\"r8_other\"");
}

// Many calls at once (a page that saves and clears in quick turns): each one succeeds, and a
// delete that finds its item already gone counts as done.
TEST(CredentialsSecretService, ConcurrentCallsAllSucceed) {
  if (secret_service_mode() != "keyring") GTEST_SKIP() << "runs under secret_service_env.sh keyring";
  const auto plugin = shell::make_credentials_plugin(shell::make_credential_store());
  for (int round = 0; round < 3; ++round) {
    std::vector<std::future<PluginReply>> replies;
    for (int i = 0; i < 100; ++i) {
      // Sets and deletes of one item interleave, so deletes race each other and the sets.
      Json args = {{"provider", i % 4 < 2 ? "fal" : "replicate"}};
      // The remainder of i by 4 gives the pattern: 0 sets fal, 1 deletes it, 2 sets replicate, 3
      // deletes it. A round thus holds 25 calls of each kind.
      const char* command = i % 2 == 0 ? "set" : "delete";
      if (i % 2 == 0) args["key"] = "key-" + std::to_string(i);
      // The async policy makes the calls overlap; a deferred one would run in turn at get().
      // Command and arguments are copied because the loop's variables end with each pass, while
      // the plug-in outlives all the futures.
      replies.push_back(std::async(std::launch::async, [&plugin, command, args] { return run(plugin, command, args); }));
    }
    int failures = 0;
    std::string first_failure;
    for (auto& reply : replies) {
      const auto answer = reply.get();
      // The counter goes up for each failure, but the text is taken at the first, so the report
      // shows one cause and not the last of many.
      if (answer.kind == PluginReply::Kind::failure && failures++ == 0) first_failure = answer.body;
    }
    EXPECT_EQ(failures, 0) << first_failure;
  }
  // Which call finishes last is open, so the key may be set or gone. The check is that the store
  // still answers.
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).kind, PluginReply::Kind::json);
}

TEST(CredentialsSecretService, WithoutAServiceEveryCallFailsClearly) {
  if (secret_service_mode() != "none") GTEST_SKIP() << "runs under secret_service_env.sh none";
  const auto plugin = shell::make_credentials_plugin(shell::make_credential_store());
  const std::string key = "fal-test-key-unsaved";
  const auto set = run(plugin, "set", {{"provider", "fal"}, {"key", key}});
  EXPECT_EQ(set.kind, PluginReply::Kind::failure);
  EXPECT_THAT(set.body, HasSubstr("secure credential storage (Secret Service) is not available"));
  // Error text may end up in a log or on the screen, so it must not quote the key it failed to
  // save.
  EXPECT_THAT(set.body, Not(HasSubstr(key)));
  const auto get = run(plugin, "get", {{"provider", "fal"}});
  EXPECT_EQ(get.kind, PluginReply::Kind::failure);
  EXPECT_THAT(get.body, HasSubstr("not available"));
  EXPECT_FALSE(home_contains(key));
}

using Clock = std::chrono::steady_clock;

// Every call fails with the plain "not available" text and the cause, never holding the key.
void expect_every_call_fails(const std::string& cause, Clock::duration bound) {
  const auto plugin = shell::make_credentials_plugin(shell::make_credential_store());
  const std::string key = "fal-test-key-unheard";
  // All three commands are tried, each with a fresh start time, so one slow call cannot hide
  // behind two quick ones.
  for (const auto& [command, args] : std::vector<std::pair<std::string, Json>>{
           {"set", {{"provider", "fal"}, {"key", key}}}, {"get", {{"provider", "fal"}}}, {"delete", {{"provider", "fal"}}}}) {
    const auto started = Clock::now();
    const auto reply = run(plugin, command, args);
    // Measured after the call returns: it reports a call that took too long but does not interrupt
    // one that hangs.
    EXPECT_LT(Clock::now() - started, bound) << command;
    EXPECT_EQ(reply.kind, PluginReply::Kind::failure) << command;
    EXPECT_THAT(reply.body, HasSubstr("secure credential storage (Secret Service) is not available")) << command;
    EXPECT_THAT(reply.body, HasSubstr(cause)) << command;
    EXPECT_THAT(reply.body, Not(HasSubstr(key)));
  }
  EXPECT_FALSE(home_contains(key));
}

TEST(CredentialsSecretService, WithoutABusEveryCallFailsAtOnce) {
  if (secret_service_mode() != "nobus") GTEST_SKIP() << "runs under secret_service_env.sh nobus";
  // Without a bus there is nothing to wait for, so the bound lies well below the five seconds
  // allowed for a silent service.
  expect_every_call_fails("there is no session bus", std::chrono::seconds(2));
}

TEST(CredentialsSecretService, AServiceThatNeverAnswersFailsWithinSeconds) {
  if (secret_service_mode() != "silent") GTEST_SKIP() << "runs under secret_service_env.sh silent";
  // The bound is five seconds; libsecret alone would wait 25 seconds on each call.
  expect_every_call_fails("it did not answer within 5 seconds", std::chrono::seconds(8));
}

TEST(CredentialsSecretService, ABusThatNeverSpeaksFailsWithinSeconds) {
  if (secret_service_mode() != "mutebus") GTEST_SKIP() << "runs under secret_service_env.sh mutebus";
  // Differs from the silent service in the cause: here the bus itself gives no answer, and the
  // message has to say so. The bound leaves three seconds beyond the five-second wait.
  expect_every_call_fails("the session bus did not answer within 5 seconds", std::chrono::seconds(8));
}

TEST(CredentialsSecretService, WaitsForTheKeyringsQuestionAndSaysSo) {
  if (secret_service_mode() != "prompting") GTEST_SKIP() << "runs under secret_service_env.sh prompting";
  const std::string answer = std::getenv("TESSALOOM_TEST_PROMPT_ANSWER");
  const auto plugin = shell::make_credentials_plugin(shell::make_credential_store());
  testing::FakePluginHost host;
  // Sets the key while the keyring asks; once the page has heard that it waits, the user answers.
  auto set_answering = [&](const std::string& key, const std::string& reply_of_user) {
    // Messages from earlier attempts stay in the host, so the wait looks for growth: from 0 to 1
    // in the first attempt, from 1 to 2 in the second.
    const auto heard_before = host.messages(1).size();
    // The call blocks until the question is answered, so it needs its own thread while this one
    // plays the user. Capturing by reference holds because get() is reached before the function
    // returns.
    auto pending = std::async(std::launch::async, [&] {
      return testing::call_plugin_command(plugin, "set", {{"provider", "fal"}, {"key", key}, {"onEvent", kEvents}}, host);
    });
    const auto deadline = Clock::now() + std::chrono::seconds(8);
    while (host.messages(1).size() == heard_before && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Does not end the test on failure: the answer below must still be written, or the pending
    // call would be left without one.
    EXPECT_EQ(host.messages(1).size(), heard_before + 1);
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);  // still waiting
    // Written aside and renamed into place: the stand-in polls for the file, and could read a
    // file created but not yet written (an empty answer, taken as an unlock).
    std::ofstream(answer + ".part") << reply_of_user;
    fs::rename(answer + ".part", answer);
    auto reply = pending.get();
    // Removed after the call has finished, so that the next question cannot pick up this answer.
    fs::remove(answer);
    return reply.value_or(PluginReply{PluginReply::Kind::failure, "no answer"});
  };

  const auto dismissed = set_answering("fal-key-first", "dismiss");
  EXPECT_EQ(dismissed.kind, PluginReply::Kind::failure);
  EXPECT_EQ(dismissed.body,
            "The system keyring's question was cancelled, so the fal key was not saved. Nothing was stored in its place.");
  // A cancelled question does not block later attempts: the keyring asks again, and this time the
  // key is saved.
  EXPECT_EQ(set_answering("fal-key-second", "unlock").body, "null");
  EXPECT_EQ(host.messages(1), (std::vector<Json>{kWaitingForKeyring, kWaitingForKeyring}));

  // The keyring exists now: no more questions.
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "\"fal-key-second\"");
  EXPECT_EQ(run(plugin, "delete", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(run(plugin, "get", {{"provider", "fal"}}).body, "null");
  EXPECT_EQ(host.messages(1).size(), 2u);
}

}  // namespace
}  // namespace tessaloom
