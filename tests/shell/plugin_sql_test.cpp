// The SQL plug-in against real SQLite files in a temporary configuration folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "shell/plugins/sql/sql_plugin.hpp"
#include "support/fake_plugin_host.hpp"
#include "support/temp_documents.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using shell::PluginReply;

// Drives one plug-in through its commands, with ok and fails stating which kind of reply is
// expected. The order of the fields matters: folder_ is built from temp_, and plugin_, declared
// last, is destroyed first, while the host and the folder it works with still exist.
class SqlPlugin : public ::testing::Test {
 protected:
  SqlPlugin() : folder_(temp_.root() / "config" / "com.tessaloom.app"), plugin_(make()) {}

  shell::Plugin make() {
    // The callback captures this and reads folder_ when it is called, not when the plug-in is
    // made.
    return shell::make_sql_plugin([this]() -> Result<fs::path> { return folder_; });
  }

  PluginReply call(std::string_view command, Json args) {
    auto reply = testing::call_plugin_command(plugin_, command, std::move(args), host_);
    EXPECT_TRUE(reply.has_value()) << command << " did not answer";
    return reply.value_or(PluginReply{PluginReply::Kind::failure, "no answer"});
  }
  // Returns the parsed answer. For any other kind of reply the failure is recorded with its
  // message and a null value is returned, so no error text is parsed as JSON.
  Json ok(std::string_view command, Json args) {
    const auto reply = call(command, std::move(args));
    EXPECT_EQ(reply.kind, PluginReply::Kind::json) << command << ": " << reply.body;
    return reply.kind == PluginReply::Kind::json ? Json::parse(reply.body) : Json();
  }
  // Returns the error message, so that a test can check its wording as well.
  std::string fails(std::string_view command, Json args) {
    const auto reply = call(command, std::move(args));
    EXPECT_EQ(reply.kind, PluginReply::Kind::failure) << command << " answered " << reply.body;
    return reply.body;
  }
  Json execute(const std::string& query, Json values = Json::array()) {
    return ok("execute", {{"db", kDb}, {"query", query}, {"values", std::move(values)}});
  }
  Json select(const std::string& query, Json values = Json::array()) {
    return ok("select", {{"db", kDb}, {"query", query}, {"values", std::move(values)}});
  }

  static constexpr const char* kDb = "sqlite:tessaloom.db";
  test::TempDocuments temp_;
  fs::path folder_;
  testing::FakePluginHost host_;
  shell::Plugin plugin_;
};

TEST_F(SqlPlugin, RoundTripsARowWithNumberedParameters) {
  // load answers with the same name it was given. The fixture does not create folder_, so load has
  // to make the folder as well as the database file.
  EXPECT_EQ(ok("load", {{"db", kDb}}), kDb);
  EXPECT_TRUE(fs::is_regular_file(folder_ / "tessaloom.db"));

  EXPECT_EQ(execute("CREATE TABLE IF NOT EXISTS generations (id TEXT PRIMARY KEY, file_path TEXT NOT NULL, "
                    "prompt TEXT NOT NULL DEFAULT '', model_id TEXT NOT NULL DEFAULT '', "
                    "workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL DEFAULT 'image', "
                    "created_at INTEGER NOT NULL)"),
            (Json{{"rowsAffected", 0}, {"lastInsertId", 0}}));
  const std::int64_t created_at = 1767225600123;  // milliseconds: needs 64 bits
  const Json row = {"gen-1", "/home/u/Documents/Tessaloom/a.png", "a cat", "fal-ai/flux", "{}", "image", created_at};
  // The id column is TEXT, so SQLite keeps a separate integer rowid. That is the lastInsertId, 1
  // for the first row.
  EXPECT_EQ(execute("INSERT INTO generations (id, file_path, prompt, model_id, workflow_json, media_type, created_at)\n"
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                    row),
            (Json{{"rowsAffected", 1}, {"lastInsertId", 1}}));
  // The columns left out take their defaults, so prompt and model_id are empty and the search
  // below must not find this row.
  execute("INSERT INTO generations (id, file_path, created_at) VALUES (?1, ?2, ?3)", {"gen-2", "/b.png", 5});

  // ?1 appears twice but is bound once, so three values fill four places. "cat" matches gen-1
  // through its prompt "a cat"; its model_id does not contain the word.
  const Json found = select(
      "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at FROM generations "
      "WHERE prompt LIKE '%' || ?1 || '%' OR model_id LIKE '%' || ?1 || '%' ORDER BY created_at DESC "
      "LIMIT ?2 OFFSET ?3",
      {"cat", 60, 0});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (Json{{"id", "gen-1"},
                            {"file_path", "/home/u/Documents/Tessaloom/a.png"},
                            {"prompt", "a cat"},
                            {"model_id", "fal-ai/flux"},
                            {"workflow_json", "{}"},
                            {"media_type", "image"},
                            {"created_at", created_at}}));
  EXPECT_EQ(execute("DELETE FROM generations WHERE id = ?1", {"gen-2"})["rowsAffected"], 1);
  EXPECT_EQ(select("SELECT count(*) AS n FROM generations")[0]["n"], 1);
}

TEST_F(SqlPlugin, BindsEachJsonTypeAndReadsItBack) {
  ok("load", {{"db", kDb}});
  struct Row {
    Json value;
    const char* type;
    Json read_back;
  };
  // SQLite has no boolean type, so true returns as 1. Objects and arrays are bound as compact JSON
  // text and come back as strings, not as parsed values. 9007199254740993 is 2^53 + 1, which a
  // double would round to 9007199254740992.
  const Row rows[] = {
      {nullptr, "null", nullptr},
      {true, "integer", 1},
      {-7, "integer", -7},
      {9007199254740993, "integer", 9007199254740993},  // above 2^53: no rounding through double
      {9223372036854775807, "integer", 9223372036854775807},
      {1.5, "real", 1.5},
      {"text ü", "text", "text ü"},
      {Json{{"a", 1}}, "text", R"({"a":1})"},
      {Json::array({1, 2}), "text", "[1,2]"},
  };
  for (const auto& row : rows) {
    // typeof shows how the value was bound, which the value alone would not tell. The outer
    // Json::array makes row.value one parameter even when it is itself an array.
    const Json answer = select("SELECT typeof(?1) AS type, ?1 AS value", Json::array({row.value}));
    EXPECT_EQ(answer, (Json::array({Json{{"type", row.type}, {"value", row.read_back}}}))) << row.value.dump();
  }
  // JSON has no byte type, so a blob is answered as an array of numbers: 00 and ff become 0 and
  // 255.
  EXPECT_EQ(select("SELECT x'00ff' AS blob")[0]["blob"], (Json::array({0, 255})));
  // 18446744073709551615 is 2^64 - 1, beyond SQLite's largest integer 2^63 - 1. It must be
  // refused, not wrapped round to -1.
  EXPECT_THAT(fails("select", {{"db", kDb}, {"query", "SELECT ?1"}, {"values", {18446744073709551615u}}}),
              HasSubstr("too large"));
}

TEST_F(SqlPlugin, RefusesStatementsThatReachOtherFilesOrMisbind) {
  ok("load", {{"db", kDb}});
  const fs::path outside = temp_.root() / "attached.db";
  // The first two would write another file and the third would load a library. Then come a named
  // parameter, which a list of values cannot address by number, too few values, too many values, a
  // second statement, an unknown table and an empty text. Each has to fail, whatever the message.
  const std::pair<std::string, Json> cases[] = {
      {"ATTACH DATABASE '" + outside.string() + "' AS other", Json::array()},
      {"VACUUM INTO '" + outside.string() + "'", Json::array()},
      {"SELECT load_extension('/tmp/nothing.so')", Json::array()},
      {"SELECT :name", Json::array({1})},
      {"SELECT ?1, ?2", Json::array({1})},
      {"SELECT 1", Json::array({1})},
      {"SELECT 1; DROP TABLE x", Json::array()},
      {"SELECT * FROM missing_table", Json::array()},
      {"", Json::array()},
  };
  for (const auto& [query, values] : cases) {
    fails("execute", {{"db", kDb}, {"query", query}, {"values", values}});
  }
  // ATTACH and VACUUM INTO must be stopped before SQLite creates their target, not merely answered
  // with an error.
  EXPECT_FALSE(fs::exists(outside));
  // What follows the semicolon is a comment and not a second statement, so this query still runs.
  EXPECT_EQ(select("SELECT 1 AS one; -- trailing comment")[0]["one"], 1);
}

TEST_F(SqlPlugin, PragmasOnlyReadExceptUserVersion) {
  ok("load", {{"db", kDb}});
  execute("CREATE TABLE t (n INTEGER)");
  for (const char* refused :
       {"PRAGMA journal_mode=OFF", "PRAGMA writable_schema=ON", "PRAGMA temp_store_directory='/tmp'",
        "PRAGMA main.synchronous=0", "PRAGMA foreign_keys = off", "PRAGMA writable_schema",
        "PRAGMA temp_store_directory", "PRAGMA wal_checkpoint", "PRAGMA optimize", "PRAGMA shrink_memory",
        "PRAGMA incremental_vacuum", "PRAGMA cache_size=-1000000", "PRAGMA trusted_schema=1",
        "PRAGMA Journal_Mode=delete", "PRAGMA no_such_pragma"}) {
    EXPECT_THAT(fails("execute", {{"db", kDb}, {"query", refused}, {"values", Json::array()}}),
                HasSubstr("not authorized"))
        << refused;
  }
  // Reading journal_mode is allowed though setting it is not. The answer "delete", SQLite's
  // default for a file, also shows that the refused OFF had no effect.
  EXPECT_EQ(select("PRAGMA journal_mode")[0]["journal_mode"], "delete");
  EXPECT_EQ(select("PRAGMA table_info(t)")[0]["name"], "n");
  EXPECT_EQ(select("SELECT name FROM pragma_table_info('t')")[0]["name"], "n");
  EXPECT_EQ(select("PRAGMA integrity_check")[0]["integrity_check"], "ok");
  execute("PRAGMA user_version = 7");
  EXPECT_EQ(select("PRAGMA USER_VERSION")[0]["user_version"], 7);
}

TEST_F(SqlPlugin, OpensOnlyPlainNamesInsideTheFolder) {
  // Refused are parent and absolute paths, both kinds of slash, an in-memory database, a URI with
  // its own options, a missing "sqlite:" prefix, an empty name and "..". All get the same message.
  for (const char* db : {"sqlite:../escape.db", "sqlite:/tmp/escape.db", "sqlite::memory:", "tessaloom.db",
                         "sqlite:a/b.db", "sqlite:file:x.db?mode=memory", "sqlite:", "sqlite:..", "sqlite:a\\b.db"}) {
    EXPECT_THAT(fails("load", {{"db", db}}), HasSubstr("only a plain file name")) << db;
  }
  EXPECT_FALSE(fs::exists(temp_.root() / "config" / "escape.db"));
  EXPECT_THAT(fails("load", {}), HasSubstr("`db`"));
  // The name is acceptable but was never loaded. A statement does not open a database by itself.
  EXPECT_EQ(fails("select", {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}, {"values", Json::array()}}),
            "database sqlite:other.db not loaded");
}

TEST_F(SqlPlugin, PreloadsAtStart) {
  ASSERT_TRUE(plugin_.initialise(host_, Json{{"preload", {kDb}}}).ok());
  EXPECT_TRUE(fs::is_regular_file(folder_ / "tessaloom.db"));
  EXPECT_EQ(select("SELECT 2 AS two")[0]["two"], 2);  // the preloaded connection answers
}

// The window starts without its database; every call on it says what failed and where.
TEST_F(SqlPlugin, ADatabaseThatCannotOpenFailsEveryCallWithTheCause) {
  const fs::path blocker = temp_.root() / "blocked";
  test::write_file(blocker, "a file where the folder should be");
  // folder_ now lies beneath a regular file, so the folder cannot be created. The local copy
  // serves to build the expected messages.
  const fs::path folder_dir = folder_ = blocker / "com.tessaloom.app";
  plugin_ = make();
  // A failed preload does not fail initialise; the cause is kept and given to the calls that
  // follow.
  ASSERT_TRUE(plugin_.initialise(host_, Json{{"preload", {kDb}}}).ok());
  const std::string cause =
      "Couldn't create app config dir (database file: " + (folder_dir / "tessaloom.db").string() + ")";
  EXPECT_EQ(fails("select", {{"db", kDb}, {"query", "SELECT 1"}, {"values", Json::array()}}), cause);
  EXPECT_EQ(fails("execute", {{"db", kDb}, {"query", "SELECT 1"}, {"values", Json::array()}}), cause);
  EXPECT_EQ(fails("load", {{"db", kDb}}), cause);

  // A database path that is a folder.
  fs::remove(blocker);
  // The folder can exist now, but a directory stands where the database file belongs, so the
  // failure moves from creating the folder to opening the file. load must try again and report
  // this new cause instead of the earlier one.
  fs::create_directories(folder_dir / "tessaloom.db");
  EXPECT_THAT(fails("load", {{"db", kDb}}), HasSubstr("(database file: " + (folder_dir / "tessaloom.db").string() + ")"));
  EXPECT_THAT(fails("select", {{"db", kDb}, {"query", "SELECT 1"}, {"values", Json::array()}}),
              HasSubstr("error returned from database: "));

  // Once the cause is gone, loading again opens the file.
  fs::remove(folder_dir / "tessaloom.db");
  // A failed load is not final: the same plug-in object opens the file once the path is free, and
  // statements then work.
  EXPECT_EQ(ok("load", {{"db", kDb}}), kDb);
  EXPECT_EQ(select("SELECT 3 AS three")[0]["three"], 3);

  // Here finding the folder fails already. There is no file path to name, so the callback's own
  // message is the whole answer.
  auto nowhere = shell::make_sql_plugin([]() -> Result<fs::path> { return Failure{"No App config path was found!"}; });
  ASSERT_TRUE(nowhere.initialise(host_, Json{{"preload", {kDb}}}).ok());
  const auto reply = testing::call_plugin_command(nowhere, "select",
                                                  {{"db", kDb}, {"query", "SELECT 1"}, {"values", Json::array()}}, host_);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "No App config path was found!");
}

TEST_F(SqlPlugin, StatementsRunInTheOrderSentAndCloseWaitsForThem) {
  ok("load", {{"db", kDb}});
  execute("CREATE TABLE t (n INTEGER)");
  // Sent without waiting: each answer arrives from the connection's thread, in order.
  std::mutex mutex;
  std::condition_variable done;
  std::vector<std::string> answers;
  // Calls the command's handler directly and returns without waiting for the answer. The responder
  // runs on another thread, so answers is touched under the mutex. It captures these locals by
  // reference, so they must outlive the last answer.
  auto send = [&](std::string_view command, Json args) {
    plugin_.commands.at(std::string(command))(shell::PluginCall{
        std::string(command), std::move(args), {},
        shell::PluginResponder([&](PluginReply reply) {
          std::lock_guard lock(mutex);
          answers.push_back(reply.body);
          done.notify_all();
        }),
        &host_});
  };
  // Answers 0 to 49 belong to the inserts, 50 to the select and 51 to the close, which makes the
  // 52 awaited below.
  for (int i = 0; i < 50; ++i)
    send("execute", {{"db", kDb}, {"query", "INSERT INTO t VALUES (?1)"}, {"values", {i}}});
  send("select", {{"db", kDb}, {"query", "SELECT count(*) AS n FROM t"}, {"values", Json::array()}});
  send("close", {{"db", kDb}});
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return answers.size() == 52; }));
  }
  // A count of 50 shows that the select ran after every insert, and "true" in last place shows
  // that close did not overtake the statements queued before it.
  EXPECT_EQ(answers[50], R"([{"n":50}])");
  EXPECT_EQ(answers[51], "true");
  EXPECT_EQ(fails("execute", {{"db", kDb}, {"query", "SELECT 1"}, {"values", Json::array()}}),
            "database sqlite:tessaloom.db not loaded");
  // Closing forgets the name, so a second close fails just as a statement does.
  EXPECT_EQ(fails("close", {{"db", kDb}}), "database sqlite:tessaloom.db not loaded");
  ok("load", {{"db", kDb}});
  EXPECT_EQ(select("SELECT count(*) AS n FROM t")[0]["n"], 50);  // the data stayed
}

}  // namespace
}  // namespace tessaloom
