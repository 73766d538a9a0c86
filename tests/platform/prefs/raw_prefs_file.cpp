/*
 * Prepares preference files with plain SQLite, without going through the store, and finds the
 * damaged copies set aside next to them.
 */
#include "platform/prefs/raw_prefs_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>
#include <string>

namespace kb::test {

void RawSql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // The message stays null on success, hence the fallback.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::vector<std::filesystem::path> DamagedCopies(const std::filesystem::path& file) {
  // The name must match to its end, which leaves out a copy's "-journal" companion.
  const std::regex pattern(file.filename().string() + R"(\.damaged-\d{8}-\d{6}(-\d+)?)");
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    if (std::regex_match(entry.path().filename().string(), pattern)) found.push_back(entry.path());
  return found;
}

}  // namespace kb::test
