/*
 * Serves the page's updater commands and remembers each update found under a numeric id. A check
 * stores an entry and returns its id; download, install and cancel then name that id. Slow work
 * runs in spawned tasks on a snapshot of the entry, while the mutex guards the shared map only
 * briefly. The busy flag keeps two runs off one entry, and the path of a verified package passes
 * from a download to a later install through that entry.
 */
#include "shell/plugins/updater/updater_plugin.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "common/app_version.hpp"
#include "common/http_client.hpp"
#include "common/settings.hpp"
#include "common/task_runtime.hpp"
#include "shell/app_context.hpp"
#include "shell/core_plugins.hpp"
#include "shell/plugins/updater/package_install.hpp"
#include "shell/plugins/updater/signature_check.hpp"
#include "shell/plugins/updater/update_manifest.hpp"

namespace tessaloom::updater {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxFeedBytes = 1 << 20;

// A checked update and, once downloaded and verified, the package file.
struct PendingUpdate {
  // Comes from the feed and is not changed after the check.
  AvailableUpdate update;
  std::optional<fs::path> verified_package;
  bool busy = false;  // a download or install is running
  // Shared by pointer: copies of this struct keep the same flag, so a cancel on the map's entry
  // reaches the download working on a snapshot.
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

// Held by shared_ptr in the commands and tasks, so a running task keeps it alive.
struct UpdaterState {
  std::mutex mutex;
  long long next_rid = 1;
  std::map<long long, PendingUpdate> updates;
};

void remove_file(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// A missing or non-integer id gives nullopt, which the commands answer like an unknown id.
std::optional<long long> rid_of(const Json& args) {
  auto found = args.find("rid");
  if (found == args.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<long long>();
}

Result<std::optional<AvailableUpdate>> check(const UpdaterEnvironment& env) {
  HttpRequest request;
  request.url = env.endpoint;
  request.headers.push_back({"Accept", "application/json"});
  auto response = http_fetch(request, kMaxFeedBytes);
  if (!response) return Failure{"Could not reach the update feed: " + response.error()};
  if (response->head.status < 200 || response->head.status > 299) {
    return Failure{"update endpoint did not respond with a successful status code"};
  }
  // A good status can still come with a body that broke off, so this is tested before parsing.
  if (response->body_error) {
    return Failure{"Could not read the update feed: " + *response->body_error};
  }
  return select_update(response->body, env.current_version);
}

// Streams the package to a private temporary file, verifying as it goes and reporting
// progress; the file is kept only when the signature holds.
Result<fs::path> download_verified(const UpdaterEnvironment& env, const AvailableUpdate& update,
                                   const std::optional<shell::Channel>& events,
                                   const std::atomic<bool>& cancelled) {
  // Key and signature are parsed before any request or temporary file is made, so a bad setting or
  // feed costs no download.
  auto key = parse_public_key(env.public_key);
  if (!key) return key.failure();
  auto signature = decode_signature_field(update.signature);
  if (!signature) return signature.failure();
  auto verifier = PackageVerifier::begin(*key, *signature);
  if (!verifier) return verifier.failure();

  std::string path_template = (env.download_dir / "tessaloom-update-XXXXXX").string();
  // mkstemp creates a new file that only this user can open and writes its real name into
  // path_template, so package must be built afterwards.
  int fd = ::mkstemp(path_template.data());
  if (fd < 0) return Failure{"Could not store the update package"};
  fs::path package(path_template);

  auto send = [&](const Json& message) {
    if (events) events->send(message);
  };
  bool write_failed = false;
  bool too_large = false;
  std::uint64_t received = 0;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Until the head tells the size, the grace alone.
  auto deadline = start + env.download_grace;
  bool late = false;
  HttpRequest request;
  request.url = update.download_url;
  // Records why the stream stopped, as the code after the stream needs to tell a timeout from
  // other failures.
  request.limits.should_stop = [&] {
    late = Clock::now() > deadline;
    return late || cancelled.load();
  };
  auto streamed = http_stream(
      request,
      [&](const HttpHead& head) {
        // On any other status the stream stops before Started is sent or a byte is stored.
        if (head.status < 200 || head.status > 299) return false;
        if (head.content_length && *head.content_length > env.max_package_bytes) {
          too_large = true;
          return false;
        }
        // With the defaults, 64 MiB gives 67108864 / 32768 = 2048 s, plus 120 s of grace: 2168 s
        // from the start. Without a length, 512 MiB stands in: 16384 + 120 = 16504 s. The max with
        // 1 prevents a division by zero.
        const std::uint64_t size = head.content_length.value_or(env.max_package_bytes);
        deadline = start + env.download_grace +
                   std::chrono::seconds(size / std::max<std::uint64_t>(env.slowest_bytes_per_second, 1));
        Json data = Json::object();
        if (head.content_length) data["contentLength"] = *head.content_length;
        send({{"event", "Started"}, {"data", data}});
        return true;
      },
      [&](std::string_view chunk) {
        // Counted here as well because the length may be absent or wrong. The chunk that crosses
        // the limit is not written.
        received += chunk.size();
        if (received > env.max_package_bytes) {
          too_large = true;
          return false;
        }
        // A short write counts as a failure, since the file would then lack bytes.
        if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
          write_failed = true;
          return false;
        }
        // Hashed only after the write succeeded, so the digest covers the same bytes in the same
        // order as the file.
        verifier->update(chunk);
        send({{"event", "Progress"}, {"data", {{"chunkLength", chunk.size()}}}});
        return true;
      });
  bool synced = ::fsync(fd) == 0;
  ::close(fd);

  // Every failure from here on must go through this, or the temporary file stays behind.
  auto fail = [&](std::string message) -> Result<fs::path> {
    remove_file(package);
    return Failure{std::move(message)};
  };
  // The specific causes come first: stopping the stream on purpose may also show up as a general
  // stream error, which would hide the reason. A cancel that arrives just as the last byte does
  // still wins.
  if (cancelled.load()) return fail("The update download was cancelled");
  if (late) return fail("The update download took too long");
  if (too_large) {
    return fail("The update package is larger than " + std::to_string(env.max_package_bytes) + " bytes");
  }
  if (!streamed) return fail("Download request failed: " + streamed.error());
  if (streamed->head.status < 200 || streamed->head.status > 299) {
    return fail("Download request failed with status: " + std::to_string(streamed->head.status));
  }
  if (write_failed || !synced) return fail("Could not store the update package");
  if (streamed->body_error) return fail("Download failed: " + *streamed->body_error);
  // Says only that the bytes have arrived. The signature is judged next, so the command can still
  // fail after this event.
  send({{"event", "Finished"}});

  // Nothing of the package is used before this check; a bad package is deleted.
  if (auto verified = verifier->finish(); !verified) return fail(verified.error());
  return package;
}

Status install(const UpdaterEnvironment& env, const fs::path& package) {
  auto dir = env.install_dir();
  if (!dir) return dir.failure();
  // The package is deleted whether this succeeds or not, so another attempt needs a new download.
  auto installed = install_package(package, *dir);
  remove_file(package);
  return installed;
}

}  // namespace

shell::Plugin make_updater_plugin(std::function<UpdaterEnvironment()> environment) {
  auto state = std::make_shared<UpdaterState>();
  shell::Plugin plugin{"updater", {}, {}};

  plugin.commands["check"] = [state, environment](shell::PluginCall call) {
    // The environment is built inside the task, so each check sees the settings of that moment.
    spawn_task([state, environment, respond = call.respond] {
      auto found = check(environment());
      if (!found) return respond.reject(found.error());
      if (!found->has_value()) return respond.resolve(nullptr);
      std::lock_guard lock(state->mutex);
      // Every successful check adds an entry with a new id; earlier ids stay valid because entries
      // are not erased.
      long long rid = state->next_rid++;
      state->updates[rid] = PendingUpdate{**found, std::nullopt, false};
      respond.resolve(update_to_json(**found, rid));
    });
  };

  // Runs download and/or install for one held update; refuses a second run on the same one.
  auto run = [state, environment](shell::PluginCall call, bool download, bool do_install) {
    auto rid = rid_of(call.args);
    std::optional<shell::Channel> events;
    // Resolved before the entry is marked busy, so a bad channel is refused without leaving it
    // locked. Without onEvent the download runs silently.
    if (download) {
      if (auto found = call.args.find("onEvent"); found != call.args.end()) {
        auto channel = call.host->channel(*found);
        if (!channel) return call.respond.reject(channel.error());
        events = *channel;
      }
    }
    PendingUpdate snapshot;
    {
      std::lock_guard lock(state->mutex);
      auto found = rid ? state->updates.find(*rid) : state->updates.end();
      if (found == state->updates.end()) return call.respond.reject("No such update");
      if (found->second.busy) return call.respond.reject("The update is already being installed");
      // An install alone needs a package from an earlier download; this guarantees the path that
      // the task dereferences.
      if (!download && !found->second.verified_package) {
        return call.respond.reject("The update has not been downloaded");
      }
      found->second.busy = true;
      // Clears an earlier cancel. Done under the same lock that sets busy, so a cancel for this
      // run can only come later and is not wiped out.
      found->second.cancelled->store(false);
      snapshot = found->second;
    }
    spawn_task([state, environment, rid = *rid, snapshot, events, download, do_install,
                respond = call.respond] {
      auto env = environment();
      // Must run on every path, and before the reply: a page that reacts at once with the next
      // command would otherwise find the entry still busy.
      auto finish = [&](std::optional<fs::path> package) {
        std::lock_guard lock(state->mutex);
        auto& held = state->updates[rid];
        held.busy = false;
        held.verified_package = std::move(package);
      };
      std::optional<fs::path> package = snapshot.verified_package;
      if (download) {
        // Runs without the mutex, so cancel and commands for other updates go on during a long
        // download.
        auto fetched = download_verified(env, snapshot.update, events, *snapshot.cancelled);
        if (!fetched) {
          finish(std::nullopt);
          return respond.reject(fetched.error());
        }
        package = *fetched;
      }
      if (do_install) {
        auto installed = install(env, *package);
        // The stored path is dropped even after a failed install, so a further install is refused
        // until the update is downloaded again.
        finish(std::nullopt);
        if (!installed) return respond.reject(installed.error());
      } else {
        finish(package);
      }
      respond.resolve(nullptr);
    });
  };
  plugin.commands["cancel"] = [state](shell::PluginCall call) {
    auto rid = rid_of(call.args);
    std::lock_guard lock(state->mutex);
    auto found = rid ? state->updates.find(*rid) : state->updates.end();
    if (found == state->updates.end()) return call.respond.reject("No such update");
    // Cancelling an idle entry succeeds without effect. Only the download reads the flag, so an
    // install already under way carries on.
    if (found->second.busy) found->second.cancelled->store(true);
    call.respond.resolve(nullptr);
  };
  plugin.commands["download"] = [run](shell::PluginCall call) { run(std::move(call), true, false); };
  plugin.commands["install"] = [run](shell::PluginCall call) { run(std::move(call), false, true); };
  plugin.commands["download_and_install"] = [run](shell::PluginCall call) {
    run(std::move(call), true, true);
  };
  return plugin;
}

}  // namespace tessaloom::updater

namespace tessaloom::shell {

Plugin make_updater_plugin() {
  // Called once per task, so changed settings apply without a restart. The fields not listed keep
  // their defaults, among them the temporary folder and the download limits.
  return updater::make_updater_plugin([] {
    auto settings = current_settings();
    return updater::UpdaterEnvironment{settings.update_endpoint, settings.update_public_key,
                                       std::string(app_version()),
                                       &updater::installed_program_dir};
  });
}

}  // namespace tessaloom::shell
