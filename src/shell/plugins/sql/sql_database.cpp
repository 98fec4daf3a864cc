/*
 * Turns a query and a JSON list into SQLite calls, and the results back into JSON. open restricts
 * the connection before handing it out; execute and select both go through prepare, which compiles
 * one statement and binds its values, and then step it until it is done or fails. The authorizer
 * runs inside the compile, so a refused statement fails in prepare before any of it runs. The
 * connection is opened without SQLite's own mutex, so callers must use it from one thread at a
 * time.
 */
#include "shell/plugins/sql/sql_database.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <limits>
#include <string>

namespace tessaloom {
namespace {

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Copies the message at once: it belongs to the connection, and the next call on it may overwrite
// the text.
Failure sqlite_failure(sqlite3* db) { return Failure{"error returned from database: " + std::string(sqlite3_errmsg(db))}; }

// Pragmas that only report, with or without an argument (a table or index name, a count).
constexpr std::array<std::string_view, 16> kQueryPragmas{
    "table_info",       "table_xinfo",  "table_list",      "index_list",    "index_info",  "index_xinfo",
    "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check", "database_list",
    "collation_list",   "function_list", "module_list",    "pragma_list",   "compile_options"};
// Settings the page may read but not change.
constexpr std::array<std::string_view, 20> kReadablePragmas{
    "journal_mode",  "foreign_keys",   "page_size",      "page_count",   "freelist_count",
    "schema_version", "application_id", "encoding",      "data_version", "auto_vacuum",
    "synchronous",   "cache_size",     "busy_timeout",   "temp_store",   "locking_mode",
    "recursive_triggers", "defer_foreign_keys", "query_only", "max_page_count", "secure_delete"};

bool listed(std::string_view name, auto const& list) {
  return std::any_of(list.begin(), list.end(), [&](std::string_view entry) {
    return entry.size() == name.size() && sqlite3_strnicmp(entry.data(), name.data(), static_cast<int>(name.size())) == 0;
  });
}

// A pragma may read; only user_version (the page's schema number) may also be set. Settings
// such as journal_mode=OFF or writable_schema would let a page corrupt or redirect the file.
bool pragma_allowed(const char* name, const char* argument) {
  if (name == nullptr) return false;
  const std::string_view pragma(name);
  if (listed(pragma, std::array<std::string_view, 1>{"user_version"})) return true;
  if (listed(pragma, kQueryPragmas)) return true;
  return argument == nullptr && listed(pragma, kReadablePragmas);
}

int refuse_other_files(void*, int action, const char* detail, const char* detail2, const char*, const char*) {
  if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
  if (action == SQLITE_FUNCTION && detail != nullptr && std::strcmp(detail, "load_extension") == 0)
    return SQLITE_DENY;
  if (action == SQLITE_PRAGMA && !pragma_allowed(detail, detail2)) return SQLITE_DENY;
  return SQLITE_OK;
}

Status bind_value(sqlite3* db, sqlite3_stmt* statement, int index, const Json& value) {
  int rc = SQLITE_OK;
  switch (value.type()) {
    case Json::value_t::null:
      rc = sqlite3_bind_null(statement, index);
      break;
    case Json::value_t::boolean:
      rc = sqlite3_bind_int64(statement, index, value.get<bool>() ? 1 : 0);
      break;
    case Json::value_t::number_integer:
      rc = sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      // SQLite integers are signed: 9223372036854775807 still binds, while 9223372036854775808 is
      // refused, as the cast below would make it negative.
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Failure{"value ?" + std::to_string(index) + " is too large for a 64-bit integer"};
      rc = sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(number));
      break;
    }
    case Json::value_t::number_float:
      rc = sqlite3_bind_double(statement, index, value.get<double>());
      break;
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    default: {  // arrays and objects are stored as their JSON text
      const std::string text = value.dump();
      // SQLITE_TRANSIENT makes SQLite copy the text now; this local string is gone before the
      // statement runs.
      rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
  }
  if (rc != SQLITE_OK) return sqlite_failure(db);
  return success();
}

Result<Statement> prepare(sqlite3* db, std::string_view query, const Json& values) {
  if (!values.is_null() && !values.is_array()) return Failure{"values must be a list"};
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(db, query.data(), static_cast<int>(query.size()), 0, &raw, &tail) != SQLITE_OK)
    return sqlite_failure(db);
  Statement statement(raw);
  // An empty query, or one of comments alone, compiles without error but yields no statement.
  if (!statement) return Failure{"the query holds no SQL statement"};
  const std::string_view rest(tail, static_cast<std::size_t>(query.data() + query.size() - tail));
  // Whatever follows the first statement must be white space, ";" or a comment.
  sqlite3_stmt* extra = nullptr;
  if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    // Compiling tells a comment from a statement: "SELECT 1; -- done" leaves extra null and
    // passes, "SELECT 1; DELETE FROM t" yields a second statement and is refused without running.
    const int rc = sqlite3_prepare_v3(db, rest.data(), static_cast<int>(rest.size()), 0, &extra, nullptr);
    Statement guard(extra);
    if (rc != SQLITE_OK || extra != nullptr) return Failure{"only one SQL statement can run per call"};
  }

  // This is the highest parameter number, not how many appear: a query that uses only ?3 needs
  // three values.
  const int expected = sqlite3_bind_parameter_count(statement.get());
  for (int index = 1; index <= expected; ++index) {
    // A bare ? has no name, nor has a number the query skips, so null passes; :id, @id and $id are
    // refused.
    const char* name = sqlite3_bind_parameter_name(statement.get(), index);
    if (name != nullptr && name[0] != '?')
      return Failure{std::string("named parameter ") + name + " is not supported; use ?1, ?2 ..."};
  }
  const std::size_t given = values.is_array() ? values.size() : 0;
  if (given != static_cast<std::size_t>(expected))
    return Failure{"the query takes " + std::to_string(expected) + " values but " + std::to_string(given) +
                   " were given"};
  for (int index = 1; index <= expected; ++index) {
    if (auto bound = bind_value(db, statement.get(), index, values[static_cast<std::size_t>(index - 1)]); !bound)
      return bound.failure();
  }
  return statement;
}

Json column_value(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT: {
      const double number = sqlite3_column_double(statement, column);
      // JSON has no infinity, so a stored 9e999 is returned as null.
      return std::isfinite(number) ? Json(number) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      // The length is asked for after the text, since fetching the text may convert the value.
      // Passing it keeps NUL characters inside the string.
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      Json out = Json::array();
      for (int i = 0; i < size; ++i) out.push_back(bytes[i]);
      return out;
    }
    default:
      return nullptr;
  }
}

}  // namespace

Result<SqlDatabase> SqlDatabase::open(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  // Takes ownership before the result is checked: a failed open usually still hands back a handle,
  // which must be closed. raw is null only when SQLite could not allocate one.
  SqlDatabase database(raw);
  if (rc != SQLITE_OK) {
    return Failure{"error returned from database: " +
                   std::string(raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc))};
  }
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_set_authorizer(raw, refuse_other_files, nullptr);
  sqlite3_extended_result_codes(raw, 1);
  // Waits up to 5 seconds for a lock held by another connection before failing as busy; the
  // calling thread is blocked meanwhile.
  sqlite3_busy_timeout(raw, 5000);
  return database;
}

Result<ExecuteOutcome> SqlDatabase::execute(std::string_view query, const Json& values) {
  auto statement = prepare(db_.get(), query, values);
  if (!statement) return statement.failure();
  // The difference of the running total counts this statement alone (0 for CREATE TABLE),
  // where sqlite3_changes would repeat the previous INSERT's count.
  const sqlite3_int64 before = sqlite3_total_changes64(db_.get());
  int rc;
  // Rows, such as those of a RETURNING clause, are dropped, but stepping must go on to SQLITE_DONE
  // for the statement to complete.
  while ((rc = sqlite3_step(statement->get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return sqlite_failure(db_.get());
  // A total of 7 before and 10 after gives 3 rows, those changed by triggers included. The row id
  // is the connection's latest, so an UPDATE reports the id of an earlier INSERT.
  return ExecuteOutcome{static_cast<std::uint64_t>(sqlite3_total_changes64(db_.get()) - before),
                        sqlite3_last_insert_rowid(db_.get())};
}

Result<Json> SqlDatabase::select(std::string_view query, const Json& values) {
  auto statement = prepare(db_.get(), query, values);
  if (!statement) return statement.failure();
  sqlite3_stmt* raw = statement->get();
  Json rows = Json::array();
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    Json row = Json::object();
    // Columns of the same name share one key and the later one wins: SELECT 1 AS a, 2 AS a gives
    // {"a":2}.
    for (int column = 0; column < sqlite3_column_count(raw); ++column)
      row[sqlite3_column_name(raw, column)] = column_value(raw, column);
    rows.push_back(std::move(row));
  }
  // An error part way drops the rows already collected: the caller gets the whole list, empty if
  // nothing matched, or a failure.
  if (rc != SQLITE_DONE) return sqlite_failure(db_.get());
  return rows;
}

Json execute_outcome_json(const ExecuteOutcome& outcome) {
  return Json{{"rowsAffected", outcome.rows_affected}, {"lastInsertId", outcome.last_insert_id}};
}

}  // namespace tessaloom
