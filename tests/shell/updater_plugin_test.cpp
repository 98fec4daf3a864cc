/*
 * Runs the updater plug-in's commands end to end against a loopback server and real files in a
 * scratch folder. The fixture signs a package with minisign and serves it with a feed that names
 * it. A test then calls check, takes the rid from the reply and passes it to a later command on
 * the same plug-in. The outcome is read from the reply, the channel messages recorded by the fake
 * host, the installed program and the downloads folder.
 */
#include "shell/plugins/updater/updater_plugin.hpp"

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/base64.hpp"
#include "support/fake_plugin_host.hpp"
#include "support/raw_http_server.hpp"
#include "support/scratch_folder.hpp"

namespace fs = std::filesystem;
using namespace tessaloom;
using tessaloom::testing::call_plugin_command;
using tessaloom::testing::file_bytes;
using tessaloom::testing::FakePluginHost;
using tessaloom::testing::http_response;
using tessaloom::testing::RawHttpServer;
using tessaloom::testing::RawReply;
using tessaloom::testing::RawRequest;

namespace {

// A release as the release script makes it: a signed tar.gz holding the new program, served
// with its feed from a loopback server.
class UpdaterPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "release");
    fs::create_directories(dir / "installed");
    fs::create_directories(dir / "downloads");
    std::ofstream(dir / "installed/tessaloom") << "version 0.1.3";
    // The filler makes the new program far longer than the 13 bytes it replaces, so the comparison
    // after installing also shows that the whole file arrived.
    std::ofstream(dir / "release/tessaloom") << std::string(200000, 'n') << "version 0.2.0";
    // With -W the secret key has no password, so neither this command nor the signing below stops
    // to ask for one.
    ASSERT_EQ(scratch.sh("minisign -G -W -p release.pub -s release.key"), 0);
    // This second pair signs nothing. Its public half serves the case where the plug-in holds the
    // wrong key.
    ASSERT_EQ(scratch.sh("minisign -G -W -p other.pub -s other.key"), 0);
    ASSERT_EQ(scratch.sh("tar --format=ustar -C release -czf update.tar.gz tessaloom"), 0);
    ASSERT_EQ(scratch.sh("minisign -S -s release.key -m update.tar.gz -t 'file:update.tar.gz'"), 0);
    package = file_bytes(dir / "update.tar.gz");
    // The feed's signature field carries the base64 of the whole .minisig file, comment lines
    // included.
    signature = base64_encode(file_bytes(dir / "update.tar.gz.minisig"));

    // The handler reads feed, feed_status and served_package at each request, so a test can change
    // the answers after the server has started.
    server = std::make_unique<RawHttpServer>([this](const RawRequest& request) {
      if (request.target == "/releases/latest.json") return RawReply{http_response(feed_status, feed)};
      if (request.target == "/stalled.tar.gz") {
        // The head and a few bytes, then nothing more while the connection stays open.
        return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", true};
      }
      if (request.target == "/update.tar.gz") return RawReply{http_response("200 OK", served_package)};
      return RawReply{http_response("404 Not Found", "")};
    });
    served_package = package;
    // This has to come last: set_feed needs the running server's origin and the signature read
    // above.
    set_feed("0.2.0");
  }
  // The signature is that of update.tar.gz whatever file is named, so a feed for stalled.tar.gz
  // still looks complete to the check command.
  void set_feed(const std::string& version, const std::string& file = "update.tar.gz") {
    feed = Json{{"version", version},
                {"notes", "Faster canvas"},
                {"pub_date", "2026-12-01T00:00:00Z"},
                {"platforms",
                 {{"linux-x86_64", {{"url", server->origin() + "/" + file},
                                    {"signature", signature}}}}}}
               .dump();
  }
  // The key is passed as the base64 of the whole public-key file. The running version is fixed at
  // 0.1.3, so set_feed("0.2.0") offers an update and set_feed("0.1.3") does not.
  updater::UpdaterEnvironment environment(const std::string& key_name = "release") {
    return updater::UpdaterEnvironment{server->origin() + "/releases/latest.json",
                                       base64_encode(file_bytes(dir / (key_name + ".pub"))), "0.1.3",
                                       [this] { return Result<fs::path>(dir / "installed"); },
                                       dir / "downloads"};
  }
  shell::Plugin plugin(const std::string& key_name = "release") {
    return plugin_with(environment(key_name));
  }
  // The plug-in gets its own copy of env, so a test must change fields such as download_grace
  // before calling this.
  static shell::Plugin plugin_with(updater::UpdaterEnvironment env) {
    return updater::make_updater_plugin([env] { return env; });
  }
  std::optional<shell::PluginReply> call(const shell::Plugin& p, const char* command, Json args) {
    return call_plugin_command(p, command, std::move(args), host);
  }
  // The comparison with 0 accepts the prefix only at the start of a file name. A package that
  // outlives its command would show up here.
  bool leftover_packages() {
    for (const auto& entry : fs::directory_iterator(dir / "downloads")) {
      if (entry.path().filename().string().rfind("tessaloom-update-", 0) == 0) return true;
    }
    return false;
  }

  tessaloom::testing::ScratchFolder scratch{"tl-updater"};
  // This refers into scratch and members are built in declaration order, so it must stay below
  // scratch.
  const fs::path& dir = scratch.path();
  std::string package, served_package, signature, feed;
  std::string feed_status = "200 OK";
  // Declared after the strings its handler reads, so the server is destroyed before they are.
  std::unique_ptr<RawHttpServer> server;
  FakePluginHost host;
};

TEST_F(UpdaterPlugin, ChecksDownloadsVerifiesAndInstalls) {
  auto updater = plugin();
  auto checked = call(updater, "check", Json::object());
  ASSERT_TRUE(checked);
  ASSERT_EQ(checked->kind, shell::PluginReply::Kind::json) << checked->body;
  auto update = Json::parse(checked->body);
  EXPECT_EQ(update["version"], "0.2.0");
  EXPECT_EQ(update["currentVersion"], "0.1.3");
  EXPECT_EQ(update["body"], "Faster canvas");

  // The rid is the one check returned, so the call goes to the same plug-in object. The number 4
  // is the channel whose messages are read back below.
  auto installed = call(updater, "download_and_install",
                        {{"rid", update["rid"]}, {"onEvent", {{"__tessaloomChannel", 4}}}});
  ASSERT_TRUE(installed);
  ASSERT_EQ(installed->kind, shell::PluginReply::Kind::json) << installed->body;
  EXPECT_EQ(file_bytes(dir / "installed/tessaloom"), file_bytes(dir / "release/tessaloom"));

  // Started with the length, progress adding up to it, then Finished.
  auto events = host.messages(4);
  // Three is the smallest complete run: Started, one Progress and Finished. The number of Progress
  // events depends on how the body arrives, so only their sum is compared.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()["event"], "Started");
  EXPECT_EQ(events.front()["data"]["contentLength"], package.size());
  EXPECT_EQ(events.back()["event"], "Finished");
  std::uint64_t sum = 0;
  // The bounds leave out the first and last events, which were checked above. With three events
  // only index 1 is visited.
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    sum += events[i]["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(sum, package.size());
  EXPECT_FALSE(leftover_packages());
}

TEST_F(UpdaterPlugin, AnswersNullWhenNothingNewerIsOffered) {
  set_feed("0.1.3");
  auto checked = call(plugin(), "check", Json::object());
  ASSERT_TRUE(checked);
  // The reply is the JSON word null rather than a failure, so a caller can tell "nothing newer"
  // from "could not check".
  EXPECT_EQ(checked->body, "null");
}

TEST_F(UpdaterPlugin, RefusesAndDeletesTamperedPackagesOrOtherKeys) {
  struct Case { const char* why; std::string key; bool tamper; };
  for (const auto& c : {Case{"tampered", "release", true}, Case{"wrong key", "other", false}}) {
    // Starts each case from the intact package, because the one before may have changed it.
    served_package = package;
    // Flips a single bit in the middle and keeps the length, so a size check alone would not
    // notice.
    if (c.tamper) served_package[served_package.size() / 2] ^= 0x40;
    auto updater = plugin(c.key);
    // The check succeeds in both cases, since the feed itself is in order. The refusal comes only
    // once the package has been downloaded.
    auto update = Json::parse(call(updater, "check", Json::object())->body);
    auto result = call(updater, "download_and_install", {{"rid", update["rid"]}});
    ASSERT_TRUE(result) << c.why;
    EXPECT_EQ(result->kind, shell::PluginReply::Kind::failure) << c.why;
    EXPECT_EQ(file_bytes(dir / "installed/tessaloom"), "version 0.1.3") << c.why;
    EXPECT_FALSE(leftover_packages()) << c.why;
  }
}

TEST_F(UpdaterPlugin, ReportsFeedAndDownloadFailures) {
  feed_status = "500 Internal Server Error";
  auto failed = call(plugin(), "check", Json::object());
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->kind, shell::PluginReply::Kind::failure);
  EXPECT_EQ(failed->body, "update endpoint did not respond with a successful status code");

  feed_status = "200 OK";
  auto updater = plugin();
  auto update = Json::parse(call(updater, "check", Json::object())->body);
  served_package.clear();
  fs::remove(dir / "update.tar.gz");
  auto no_rid = call(updater, "download_and_install", Json::object());
  EXPECT_EQ(no_rid->kind, shell::PluginReply::Kind::failure);
  // The rid is known from the check, but no download has completed for it, so install has nothing
  // to work on.
  EXPECT_EQ(call(updater, "install", {{"rid", update["rid"]}})->body,
            "The update has not been downloaded");
}

// A body that stops coming (or trickles) ends at the deadline its announced size gives, well
// before the client's low-speed limit of a minute would end it.
TEST_F(UpdaterPlugin, AStalledDownloadEndsAtItsDeadline) {
  // The server announces 100 bytes for this file, sends three and keeps the connection open.
  set_feed("0.2.0", "stalled.tar.gz");
  auto env = environment();
  // Shortens the allowance to one second so that the deadline passes quickly. It is set before
  // plugin_with copies the environment.
  env.download_grace = std::chrono::seconds(1);
  auto updater = plugin_with(env);
  auto update = Json::parse(call(updater, "check", Json::object())->body);
  const auto start = std::chrono::steady_clock::now();
  auto result = call(updater, "download_and_install", {{"rid", update["rid"]}});
  // The call helper waits ten seconds for a reply and then returns nothing, so this also requires
  // the deadline to act within that time.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->kind, shell::PluginReply::Kind::failure);
  EXPECT_EQ(result->body, "The update download took too long");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_FALSE(leftover_packages());
  EXPECT_EQ(file_bytes(dir / "installed/tessaloom"), "version 0.1.3");
}

TEST_F(UpdaterPlugin, ARunningDownloadCanBeCancelled) {
  set_feed("0.2.0", "stalled.tar.gz");
  auto updater = plugin();
  auto update = Json::parse(call(updater, "check", Json::object())->body);
  std::optional<shell::PluginReply> result;
  // The call blocks until the command replies, so the download needs its own thread while this one
  // sends the cancel.
  std::thread download([&] {
    result = call(updater, "download_and_install", {{"rid", update["rid"]}, {"onEvent", {{"__tessaloomChannel", 7}}}});
  });
  // Waits up to five seconds, 500 rounds of 10 ms, for Started and the first Progress. Cancelling
  // earlier might not meet a running download.
  for (int i = 0; i < 500 && host.messages(7).size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(host.messages(7).size(), 2u) << "the download has begun";
  auto cancelled = call(updater, "cancel", {{"rid", update["rid"]}});
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->kind, shell::PluginReply::Kind::json) << cancelled->body;
  // The thread writes result without a lock, so it must be joined before result is read.
  download.join();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->kind, shell::PluginReply::Kind::failure);
  EXPECT_EQ(result->body, "The update download was cancelled");
  EXPECT_FALSE(leftover_packages());
  EXPECT_EQ(call(updater, "cancel", {{"rid", 999}})->body, "No such update");
}

}  // namespace
