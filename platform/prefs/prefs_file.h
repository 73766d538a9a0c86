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

OpenedFile OpenPrefsFile(const std::filesystem::path& file);

// The name a damaged file is moved to: "<file>.damaged-YYYYMMDD-HHMMSS" (UTC), with "-2", "-3"…
// appended when that name is taken.
std::filesystem::path DamagedFileName(const std::filesystem::path& file);

}  // namespace kb::prefs
