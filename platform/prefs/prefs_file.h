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
  // In memory, and what it holds is what the file holds (its saved values were copied, or there
  // is no file yet): the run's changes may later be written into the file without losing any
  // saved value. False when the file could not be read.
  bool mayCatchUp = false;
  std::string warning;  // for the engine log; empty when all went well
};

// A file SQLite finds to be no database or corrupt is moved aside and a new one started. One
// that cannot be opened, read or written (permissions, a lock, a read-only folder) stays where
// it is: the store then lives in memory for the run, holding the saved values if they could be
// read.
OpenedFile OpenPrefsFile(const std::filesystem::path& file);

// The file again, for a store that fell back to memory: ready to take writes at once, or nothing
// with the reason. Quiet and quick (no waiting on a lock); a file that now looks damaged is left
// as it is.
Database ReopenForWriting(const std::filesystem::path& file, std::string& why);

// An empty store in memory, with the prefs table.
Database MemoryDatabase();
// Replaces everything in `to` with the contents of `from`; false when that failed.
bool CopyDatabase(Database& from, Database& to);

// The name a damaged file is moved to: "<file>.damaged-YYYYMMDD-HHMMSS" (UTC), with "-2", "-3"…
// appended when that name is taken.
std::filesystem::path DamagedFileName(const std::filesystem::path& file);

}  // namespace kb::prefs
