#pragma once
// One SQLite database as the SQL plug-in uses it: statements with numbered parameters (?1,
// ?2 ...) bound from a JSON list in order, one statement per call. ATTACH, DETACH and
// extension loading are refused, so a statement reaches no file but this one.

#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "common/json.hpp"
#include "common/result.hpp"

namespace tessaloom {

struct ExecuteOutcome {
  std::uint64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

class SqlDatabase {
 public:
  // Opens (creating) the file; no URI names, no links followed for the last component.
  static Result<SqlDatabase> open(const std::filesystem::path& file);

  // {"rowsAffected": n, "lastInsertId": id}
  Result<ExecuteOutcome> execute(std::string_view query, const Json& values);
  // A list of row objects keyed by column name.
  Result<Json> select(std::string_view query, const Json& values);

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit SqlDatabase(sqlite3* db) : db_(db) {}
  std::unique_ptr<sqlite3, Closer> db_;
};

Json execute_outcome_json(const ExecuteOutcome& outcome);

}  // namespace tessaloom
