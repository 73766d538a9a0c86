#pragma once
// Thin owners of a SQLite connection and of prepared statements, so every exit path closes
// what it opened. Values always travel as bound parameters, never inside the SQL text.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kb::prefs {

class Database {
 public:
  Database() = default;
  explicit Database(sqlite3* db) : _db(db) {}
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* get() const { return _db; }
  explicit operator bool() const { return _db != nullptr; }
  std::string lastError() const;
  int Exec(const char* sql);
  void Close();

 private:
  sqlite3* _db = nullptr;
};

class Statement {
 public:
  Statement() = default;
  // Check prepareResult(): SQLITE_OK when the statement is usable.
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int prepareResult() const { return _prepareResult; }
  void BindText(int index, std::string_view text);
  void BindInt(int index, int64_t value);
  int Step();  // SQLITE_ROW, SQLITE_DONE or an error code
  // Ready for the next use, bindings cleared.
  void Reset();

  int ColumnType(int column) const;
  int64_t ColumnInt(int column) const;
  std::string ColumnText(int column) const;

 private:
  sqlite3_stmt* _stmt = nullptr;
  int _prepareResult = SQLITE_MISUSE;
};

}  // namespace kb::prefs
