/*
 * Wraps the SQLite C calls so that a connection and its prepared statements are released by their
 * owners. Moving hands over the raw pointer and leaves the source null, so each handle is released
 * once. A statement is prepared in its constructor, then goes through bind, Step, column reads and
 * Reset before it is used again.
 */
#include "platform/prefs/sqlite_db.h"

#include <utility>

namespace kb::prefs {

Database::~Database() {
  Close();
}

Database::Database(Database&& other) noexcept : _db(std::exchange(other._db, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    Close();
    _db = std::exchange(other._db, nullptr);
  }
  return *this;
}

// SQLite keeps only the latest error of a connection, so read this before making another call on
// it.
std::string Database::lastError() const {
  return _db ? sqlite3_errmsg(_db) : "no database";
}

int Database::Exec(const char* sql) {
  return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr);
}

void Database::Close() {
  // close_v2 so a statement someone forgot cannot keep the file half-open.
  if (_db) sqlite3_close_v2(std::exchange(_db, nullptr));
}

Statement::Statement(sqlite3* db, const char* sql) {
  _prepareResult = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr);
  if (_prepareResult != SQLITE_OK) {
    // Finalizing a null statement does nothing, so a failed prepare needs no check here.
    sqlite3_finalize(_stmt);
    _stmt = nullptr;
  }
}

Statement::~Statement() {
  sqlite3_finalize(_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : _stmt(std::exchange(other._stmt, nullptr)), _prepareResult(other._prepareResult) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(_stmt);
    _stmt = std::exchange(other._stmt, nullptr);
    _prepareResult = other._prepareResult;
  }
  return *this;
}

void Statement::BindText(int index, std::string_view text) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL, not as "".
  const char* data = text.data() ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text need not outlive this call.
  sqlite3_bind_text(_stmt, index, data, static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Statement::BindInt(int index, int64_t value) {
  sqlite3_bind_int64(_stmt, index, value);
}

int Statement::Step() {
  // A default-constructed or failed statement reports an error code here, neither SQLITE_ROW nor
  // SQLITE_DONE.
  return _stmt ? sqlite3_step(_stmt) : SQLITE_MISUSE;
}

void Statement::Reset() {
  if (!_stmt) return;
  sqlite3_reset(_stmt);
  // sqlite3_reset keeps the bound values; clearing them makes an unbound parameter NULL instead of
  // the previous call's value.
  sqlite3_clear_bindings(_stmt);
}

int Statement::ColumnType(int column) const {
  return sqlite3_column_type(_stmt, column);
}

int64_t Statement::ColumnInt(int column) const {
  return sqlite3_column_int64(_stmt, column);
}

std::string Statement::ColumnText(int column) const {
  const unsigned char* text = sqlite3_column_text(_stmt, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace kb::prefs
