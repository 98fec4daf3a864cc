/*
 * Gives each loaded database a connection with its own worker thread, and turns the page's
 * commands into jobs on it. The shared state is a map, guarded by a mutex, from the full name,
 * such as sqlite:tessaloom.db, to its connection. load queues the opening of the file, execute and
 * select queue statements behind it, and close takes the connection out of the map before queueing
 * the job that closes it. A database must therefore be loaded, by the page or by the preload
 * setting, before a statement can use it.
 */
#include "shell/plugins/sql/sql_plugin.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "shell/core_plugins.hpp"
#include "shell/plugin_args.hpp"
#include "shell/permissions/path_variables.hpp"
#include "shell/plugins/sql/serial_worker.hpp"
#include "shell/plugins/sql/sql_database.hpp"

namespace tessaloom::shell {
namespace {

namespace fs = std::filesystem;

struct SqlConnection {
  std::string file_name;
  ConfigFolderFn folder;                // asked on every open, so a folder that appears later is found
  std::optional<SqlDatabase> database;  // touched only by jobs on `worker`
  std::optional<std::string> open_failure;  // why the last open failed, and where; on `worker`
  SerialWorker worker;                  // last: joined before the database closes
};

// "sqlite:tessaloom.db" -> "tessaloom.db". Only a plain file name: no folders, no URI or
// in-memory forms, so a page cannot open or create a file anywhere else.
Result<std::string> database_file_name(const std::string& db) {
  constexpr std::string_view scheme = "sqlite:";
  // Without the scheme the view starts at the end of the text and is empty, so it fails the checks
  // below.
  const std::string_view name = std::string_view(db).substr(db.starts_with(scheme) ? scheme.size() : db.size());
  // sqlite::memory: leaves ":memory:", refused for its colon. The length 6 is given so that the
  // NUL counts among the refused characters, and the cast keeps UTF-8 bytes above 0x7F from
  // comparing as negative.
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of(std::string_view("/\\:?#\0", 6)) == std::string_view::npos &&
                     std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
  if (!db.starts_with(scheme) || !plain)
    return Failure{"only a plain file name in the application's folder can be opened: " + db};
  return std::string(name);
}

class SqlPluginState {
 public:
  explicit SqlPluginState(ConfigFolderFn config_folder) : config_folder_(std::move(config_folder)) {}

  ~SqlPluginState() {
    std::lock_guard lock(mutex_);
    connections_.clear();  // joins every worker after its queued statements
  }

  // The connection of a loaded (or loading) database; created on first load.
  Result<SqlConnection*> connection_for_load(const std::string& db) {
    auto name = database_file_name(db);
    if (!name) return name.failure();
    std::lock_guard lock(mutex_);
    // The name was checked first, so a refused one leaves no empty slot behind. Loading the same
    // name again finds the existing connection and its worker.
    auto& slot = connections_[db];
    if (!slot) {
      slot = std::make_shared<SqlConnection>();
      slot->file_name = *name;
      slot->folder = config_folder_;
    }
    return slot.get();
  }

  // A connection found here has been asked for but may not be open yet, or may have failed to
  // open; only a job on its worker can tell.
  SqlConnection* loaded(const std::string& db) {
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(db);
    return it == connections_.end() ? nullptr : it->second.get();
  }

  // Takes the named connections (all when db is none) out of the map.
  std::vector<std::shared_ptr<SqlConnection>> take(const std::optional<std::string>& db) {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<SqlConnection>> out;
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (db && it->first != *db) {
        ++it;
        continue;
      }
      // Once out of the map, the connection is no longer found by statements, and a new load makes
      // a fresh one even while this one works off its queue.
      out.push_back(std::move(it->second));
      it = connections_.erase(it);
    }
    return out;
  }

 private:
  ConfigFolderFn config_folder_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SqlConnection>> connections_;
};

Status open_file(SqlConnection& connection, const fs::path& file) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error || !fs::is_directory(file.parent_path())) return Failure{kCouldNotCreateConfigDir};
  auto opened = SqlDatabase::open(file);
  if (!opened) return opened.failure();
  connection.database.emplace(std::move(*opened));
  return success();
}

// Runs on the connection's worker: makes the folder and opens the file once. A failure names
// what failed and where, and every later call on the database answers with it.
Status ensure_open(SqlConnection& connection) {
  // Loading an open database again succeeds and changes nothing. After a failure the database is
  // still empty, so the next load tries again, and success clears the saved reason.
  if (connection.database) return success();
  auto folder = connection.folder();
  if (!folder) {
    connection.open_failure = folder.error();
    return folder.failure();
  }
  const fs::path file = *folder / connection.file_name;
  auto opened = open_file(connection, file);
  if (opened) {
    connection.open_failure.reset();
    return opened;
  }
  connection.open_failure = opened.error() + " (database file: " + file.string() + ")";
  return Failure{*connection.open_failure};
}

std::string not_loaded(const std::string& db) { return "database " + db + " not loaded"; }

// Destroys connections off the calling thread: each waits for its queued statements.
void release_later(std::vector<std::shared_ptr<SqlConnection>> connections) {
  if (connections.empty()) return;
  std::thread([connections = std::move(connections)]() mutable { connections.clear(); }).detach();
}

// Answers from the worker, with the name as given. A statement posted after this job runs behind
// it, so it finds the file already open or the failure recorded.
void load(const std::shared_ptr<SqlPluginState>& state, PluginCall call) {
  auto db = PluginArgs(call).text("db");
  if (!db) return call.respond.reject(db.error());
  auto connection = state->connection_for_load(*db);
  if (!connection) return call.respond.reject(connection.error());
  (*connection)->worker.post([connection = *connection, respond = call.respond, db = *db] {
    if (auto opened = ensure_open(*connection); !opened) return respond.reject(opened.error());
    respond.resolve(db);
  });
}

// Shared by execute and select, which differ only in run. Arguments are checked and the connection
// looked up on the calling thread; the statement and its answer belong to the worker.
template <class Run>
void run_statement(const std::shared_ptr<SqlPluginState>& state, PluginCall call, Run run) {
  const PluginArgs args(call);
  auto db = args.text("db");
  if (!db) return call.respond.reject(db.error());
  auto query = args.text("query");
  if (!query) return call.respond.reject(query.error());
  Json values = call.args.contains("values") ? call.args["values"] : Json::array();
  SqlConnection* connection = state->loaded(*db);
  if (connection == nullptr) return call.respond.reject(not_loaded(*db));
  connection->worker.post([connection, respond = call.respond, db = *db, query = std::move(*query),
                           values = std::move(values), run] {
    // A failed open shows up here rather than at the lookup, since only the worker may look at the
    // database; the reason it saved becomes the answer.
    if (!connection->database) return respond.reject(connection->open_failure.value_or(not_loaded(db)));
    auto answer = run(*connection->database, query, values);
    if (!answer) return respond.reject(answer.error());
    respond.resolve(*answer);
  });
}

// With a name this closes one database, without one it closes all. Naming a database that is not
// loaded is an error, but closing all when none is loaded succeeds.
void close(const std::shared_ptr<SqlPluginState>& state, PluginCall call) {
  auto read = PluginArgs(call).optional_text("db");
  if (!read) return call.respond.reject(read.error());
  const std::optional<std::string>& db = *read;
  auto closing = state->take(db);
  if (db && closing.empty()) return call.respond.reject(not_loaded(*db));
  // Answer once every closed connection has finished what was queued before the close.
  auto remaining = std::make_shared<std::atomic<std::size_t>>(closing.size());
  // With nothing to close, no job would ever bring the counter to zero, so the answer is given
  // here.
  if (closing.empty()) call.respond.resolve(true);
  for (const auto& connection : closing) {
    connection->worker.post([connection = connection.get(), remaining, respond = call.respond] {
      // Closed before the count goes down, so by the time the page is answered all the databases
      // being closed are closed.
      connection->database.reset();
      // The workers share this counter: with three databases it goes 2, 1, 0, and the job that
      // reaches 0 gives the single answer.
      if (--*remaining == 0) respond.resolve(true);
    });
  }
  // Must come after the posts: each worker runs its queued jobs before it is joined, so the raw
  // pointers held by the closing jobs stay valid.
  release_later(std::move(closing));
}

// A malformed list or a refused name makes initialising fail, while a file that cannot be opened
// is only logged.
Status preload(const std::shared_ptr<SqlPluginState>& state, const Json& settings) {
  if (!settings.is_object() || !settings.contains("preload")) return success();
  const Json& list = settings["preload"];
  if (!list.is_array()) return Failure{"preload must be a list of database names"};
  for (const auto& entry : list) {
    if (!entry.is_string()) return Failure{"preload must be a list of database names"};
    auto connection = state->connection_for_load(entry.get<std::string>());
    if (!connection) return connection.failure();
    // Each open is waited for before the next begins, so on success every listed database is
    // either open or holds its failure.
    std::promise<Status> opened;
    auto result = opened.get_future();
    (*connection)->worker.post([connection = *connection, &opened] { opened.set_value(ensure_open(*connection)); });
    // The window opens anyway: every call on this database answers with the failure instead.
    if (auto status = result.get(); !status) {
      std::fprintf(stderr, "tessaloom: database %s could not be opened: %s\n", entry.get_ref<const std::string&>().c_str(),
                   status.error().c_str());
    }
  }
  return success();
}

}  // namespace

// The commands and initialise hold the same state through copies of the pointer; when the last
// copy goes, the state's destructor waits for the work still queued.
Plugin make_sql_plugin(ConfigFolderFn config_folder) {
  auto state = std::make_shared<SqlPluginState>(std::move(config_folder));
  Plugin plugin{"sql", {}, {}};
  plugin.commands["load"] = [state](PluginCall call) { load(state, std::move(call)); };
  plugin.commands["execute"] = [state](PluginCall call) {
    run_statement(state, std::move(call),
                  [](SqlDatabase& database, const std::string& query, const Json& values) -> Result<Json> {
                    auto outcome = database.execute(query, values);
                    if (!outcome) return outcome.failure();
                    return execute_outcome_json(*outcome);
                  });
  };
  plugin.commands["select"] = [state](PluginCall call) {
    run_statement(state, std::move(call),
                  [](SqlDatabase& database, const std::string& query, const Json& values) {
                    return database.select(query, values);
                  });
  };
  plugin.commands["close"] = [state](PluginCall call) { close(state, std::move(call)); };
  plugin.initialise = [state](PluginHost&, const Json& settings) { return preload(state, settings); };
  return plugin;
}

Plugin make_sql_plugin() { return make_sql_plugin([] { return app_config_dir(); }); }

}  // namespace tessaloom::shell
