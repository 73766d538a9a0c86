#pragma once
// Opening the preference file: checking that it is ours and healthy, setting a damaged one
// aside, and falling back to a store that lives for this run only when nothing can be written.
#include <filesystem>
#include <string>

#include "platform/prefs/sqlite_db.h"

namespace kb::prefs {

struct OpenedFile {
  Database db;              // holds the prefs table, ready for use
  bool persistent = false;  // false: in memory, gone at exit
  std::string warning;      // for the engine log; empty when all went well
};

// A file SQLite finds to be no database or corrupt is moved aside and a new one started. One
// that cannot be opened, read or written (permissions, a lock, a read-only folder) stays where
// it is: the store then lives in memory for the run, holding the saved values if they could be
// read.
OpenedFile OpenPrefsFile(const std::filesystem::path& file);

// An empty store in memory, with the prefs table.
Database MemoryDatabase();
// Replaces everything in `to` with the contents of `from`; false when that failed.
bool CopyDatabase(Database& from, Database& to);

// The name a damaged file is moved to: "<file>.damaged-YYYYMMDD-HHMMSS" (UTC), with "-2", "-3"…
// appended when that name is taken.
std::filesystem::path DamagedFileName(const std::filesystem::path& file);

}  // namespace kb::prefs
