/*
 * Runs the preference store on real SQLite files in a temporary folder. Values go in through one
 * PrefsStore and are read through another on the same folder, or rows the store would not write
 * are planted with raw SQL first. Where a test checks the log, the capture starts before the store
 * under test opens, so warnings from opening count too. The temporary folder is declared ahead of
 * the stores and so outlives them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "platform/prefs/raw_prefs_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using test::DamagedCopies;
using test::LogCapture;
using test::RawSql;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(PrefsStore, ValuesSurviveClosingAndReopening) {
  TempDir dir;
  LogCapture log;
  {
    PrefsStore store(dir.path());
    store.SetInt("UserLevel", 7);
    store.SetInt("UserCash", 100);
    store.SetInt("UserCash", 250);  // overwrites
    // Both ends of the int range, where a narrower or unsigned column value would show.
    store.SetInt("Lowest", INT_MIN);
    store.SetInt("Highest", INT_MAX);
    store.SetInt("Gone", 3);
    store.DeleteKey("Gone");
  }
  PrefsStore reopened(dir.path());
  EXPECT_EQ(reopened.filePath(), dir / "prefs.sqlite");
  EXPECT_EQ(reopened.GetInt("UserLevel", 1), 7);
  EXPECT_EQ(reopened.GetInt("UserCash"), 250);
  EXPECT_EQ(reopened.GetInt("Lowest"), INT_MIN);
  EXPECT_EQ(reopened.GetInt("Highest"), INT_MAX);
  EXPECT_FALSE(reopened.HasKey("Gone"));
  // A default of -1 tells a deleted key from one that holds 0.
  EXPECT_EQ(reopened.GetInt("Gone", -1), -1);
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST(PrefsStore, EveryWriteIsOnDiskBeforeItReturns) {
  TempDir dir;
  PrefsStore store(dir.path());
  store.SetInt("UserLevel", 4);
  // A second connection sees it while the first is still open: nothing waits for a flush.
  PrefsStore other(dir.path());
  EXPECT_EQ(other.GetInt("UserLevel"), 4);
  store.SetInt("UserLevel", 5);
  // The second store was already open when 5 was written, so it cannot be answering from values
  // loaded at its opening.
  EXPECT_EQ(other.GetInt("UserLevel"), 5);
}

TEST(PrefsStore, FreshStoreGivesDefaultsAndCreatesItsFolderAndTable) {
  TempDir dir;
  LogCapture log;
  // Two missing levels, so creating just the last folder would not be enough.
  const fs::path dataDir = dir / "nested" / "kickback";
  PrefsStore store(dataDir);
  EXPECT_FALSE(store.HasKey("UserLevel"));
  EXPECT_EQ(store.GetInt("UserLevel", 1), 1);
  EXPECT_EQ(store.GetInt("UserCash"), 0);
  EXPECT_TRUE(log.lines().empty()) << log.Dump();

  sqlite3* db = nullptr;
  // Opened read-only, so this check cannot itself create the file it looks for.
  ASSERT_EQ(sqlite3_open_v2((dataDir / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = 'prefs'", -1, &query, nullptr);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  // SQLite keeps the text of the CREATE statement, so even a change of spacing in the store's SQL
  // fails here.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)),
               "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
  sqlite3_finalize(query);
  sqlite3_close(db);
}

TEST(PrefsStore, AnyKeyTextIsStoredAsItIs) {
  using namespace std::string_literals;
  // The s suffix keeps the zero byte inside "a\0b". Cut off at that byte, the key would be "a":
  // its value 17 would be overwritten by the 18 of the next key.
  const std::vector<std::string> keys = {
      "it's",  "\"quoted\"", "Robert'); DROP TABLE prefs;--", "", " spaced key ", "ünïcödé ✓", "100%_",
      "a\0b"s, "a",
  };
  TempDir dir;
  {
    PrefsStore store(dir.path());
    for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i) + 10);
  }
  PrefsStore store(dir.path());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(store.HasKey(keys[i])) << "key #" << i;
    EXPECT_EQ(store.GetInt(keys[i]), static_cast<int>(i) + 10) << "key #" << i;
  }
  EXPECT_FALSE(store.HasKey("it"));
  // Keys match whole and literally; taken as a LIKE pattern, "%" would match every key.
  EXPECT_FALSE(store.HasKey("%"));
  store.DeleteKey("");
  EXPECT_FALSE(store.HasKey(""));
  EXPECT_TRUE(store.HasKey("a"));
}

TEST(PrefsStore, StoredValuesThatAreNotIntegersReadAsTheDefaultSaidOncePerKey) {
  TempDir dir;
  { PrefsStore create(dir.path()); }
  // The INTEGER column turns text into a number where it can: '12' is stored as 12, while 'seven'
  // stays text and 2.5 stays real. 1099511627776 is 2^40, a proper integer but too big for an int.
  RawSql(dir / "prefs.sqlite",
         "INSERT INTO prefs VALUES('Text', 'seven'), ('Real', 2.5), ('Huge', 1099511627776),"
         " ('Blob', x'0102'), ('Numeric', '12')");
  LogCapture log;
  PrefsStore store(dir.path());
  const std::string file = (dir / "prefs.sqlite").string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Text", "text"},
      {"Real", "a real number"},
      {"Huge", "1099511627776, outside the 32-bit range"},
      {"Blob", "a blob"},
  };
  for (const auto& [key, what] : cases) {
    SCOPED_TRACE(key);
    log.Clear();
    EXPECT_EQ(store.GetInt(key, -1), -1);
    // The second read gives the default again but adds no line; the comparison with the whole log
    // below proves it.
    EXPECT_EQ(store.GetInt(key, -1), -1);
    EXPECT_EQ(log.Dump(), "warning: Preferences file " + file + ": \"" + key + "\" holds " + what +
                              ", not a 32-bit integer; reading -1 instead\n");
    EXPECT_TRUE(store.HasKey(key));
  }
  log.Clear();
  EXPECT_EQ(store.GetInt("Numeric", -1), 12);  // the column turned the text into a number
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST(PrefsStore, EntriesListWhatReadsBackInKeyOrder) {
  TempDir dir;
  {
    PrefsStore store(dir.path());
    EXPECT_TRUE(store.Entries().empty());
    store.SetInt("UserLevel", 3);
    store.SetInt("HapticsToggle", 0);
    store.SetInt("Gone", 1);
    store.DeleteKey("Gone");
  }
  RawSql(dir / "prefs.sqlite",
         "INSERT INTO prefs VALUES('Text', 'seven'), ('Huge', 1099511627776), ('Min', -2147483648)");
  // Text and Huge are left out because they do not read back as an int, while Min, exactly
  // INT_MIN, just fits. UserLevel was written first but comes last by key.
  const std::vector<std::pair<std::string, int>> expected = {
      {"HapticsToggle", 0}, {"Min", INT_MIN}, {"UserLevel", 3}};
  EXPECT_EQ(PrefsStore(dir.path()).Entries(), expected);
}

TEST(PrefsStore, AnEmptyFileIsANewStoreNotADamagedOne) {
  TempDir dir;
  // SQLite takes a file of zero length for a new database, so there is nothing to set aside.
  WriteFile(dir / "prefs.sqlite", "");
  LogCapture log;
  {
    PrefsStore store(dir.path());
    store.SetInt("UserLevel", 2);
  }
  EXPECT_EQ(PrefsStore(dir.path()).GetInt("UserLevel"), 2);
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
  EXPECT_TRUE(DamagedCopies(dir / "prefs.sqlite").empty());
}

}  // namespace
}  // namespace kb
