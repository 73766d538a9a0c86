// A damaged preference file costs the player their saved values, never the game: it is kept
// under a new name for whoever wants to look at it, and the game starts from the defaults.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <ostream>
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

// A real store with enough rows to span several pages, then page 2 onwards overwritten.
void WriteCorruptPages(const fs::path& file) {
  // The 600 rows make the file long enough to have pages beyond the first; the size check below
  // guards that, since a one-page file would come out undamaged.
  RawSql(file,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"
         " INSERT INTO prefs SELECT 'key number ' || i, i FROM n");
  std::string bytes = ReadFile(file);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  // Page 1, the first 4096 bytes, stays whole. It holds the SQLite header and the schema, so the
  // file still opens and shows the right table, and only an integrity check finds the damage. The
  // filler varies from byte to byte: 0xA5 at 4096, 0xBA at 4097.
  for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
  WriteFile(file, bytes);
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reason;  // part of the warning
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class DamagedPrefsFile : public ::testing::TestWithParam<DamageCase> {};

// Each case goes the whole way: damage the file, open a store on it, use the store, then compare
// the warning, the copy set aside and the new file.
TEST_P(DamagedPrefsFile, IsMovedAsideWithOneWarningAndTheStoreStartsEmpty) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  GetParam().make(file);
  // Read before any store opens the file, to have the exact bytes the copy must hold.
  const std::string before = ReadFile(file);

  LogCapture log;
  {
    PrefsStore store(dir.path());
    EXPECT_FALSE(store.HasKey("UserLevel"));
    EXPECT_EQ(store.GetInt("UserLevel", 1), 1);
    store.SetInt("UserLevel", 3);
  }
  // One line in all, although a lookup, a read and a write followed the opening.
  ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  const std::string warning = log.lines()[0].text;
  EXPECT_NE(warning.find(file.string() + " is damaged"), std::string::npos) << warning;
  EXPECT_NE(warning.find(GetParam().reason), std::string::npos) << warning;

  const std::vector<fs::path> copies = DamagedCopies(file);
  ASSERT_EQ(copies.size(), 1u);
  // The warning has to name the very file found in the folder, so that a player's log leads to the
  // copy.
  EXPECT_NE(warning.find("moved it to " + copies[0].string()), std::string::npos) << warning;
  EXPECT_EQ(ReadFile(copies[0]), before) << "the damaged bytes must be kept as they were";

  // The new file is healthy: the value written after the damage is there, with no new warning.
  log.Clear();
  EXPECT_EQ(PrefsStore(dir.path()).GetInt("UserLevel"), 3);
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

// The cases reach different checks: bytes that are no database, a sound header over broken pages,
// wrong column names, a value column of the wrong type alone, and a healthy database without the
// table.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPrefsFile,
    ::testing::Values(
        DamageCase{"NotADatabase", [](const fs::path& f) { WriteFile(f, "UserLevel=12\nUserCash=900\n"); },
                   "file is not a database"},
        DamageCase{"CorruptPages", WriteCorruptPages, "integrity check failed"},
        DamageCase{"WrongColumns",
                   [](const fs::path& f) {
                     RawSql(f, "CREATE TABLE prefs(k TEXT, v REAL); INSERT INTO prefs VALUES('a', 1)");
                   },
                   "unexpected layout"},
        DamageCase{
            "TextValues",
            [](const fs::path& f) { RawSql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT)"); },
            "unexpected layout"},
        DamageCase{"SomeoneElsesDatabase",
                   [](const fs::path& f) { RawSql(f, "CREATE TABLE scores(name TEXT, points INTEGER)"); },
                   "no prefs table"}),
    [](const auto& param) { return std::string(param.param.name); });

// SQLite finds a rollback journal by its name beside the database. Left behind, this one would
// belong to the new prefs.sqlite.
TEST(DamagedPrefsFile, ItsLeftoverJournalGoesWithItAndIsNotPlayedIntoTheNewFile) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  WriteFile(file, "not a database at all");
  WriteFile(dir / "prefs.sqlite-journal", "leftover journal bytes");
  LogCapture log;
  { PrefsStore store(dir.path()); }
  const std::vector<fs::path> copies = DamagedCopies(file);
  // Still one, though two files were moved: DamagedCopies matches whole names, so the copy ending
  // in "-journal" is not counted.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "prefs.sqlite-journal"));
  fs::path journal = copies[0];
  // Appends to the file name itself; the / operator would start a new path component instead.
  journal += "-journal";
  EXPECT_EQ(ReadFile(journal), "leftover journal bytes");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump();
}

TEST(DamagedPrefsFile, ASecondDamageNeverOverwritesTheFirstCopy) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  LogCapture log;
  WriteFile(file, "first damaged file");
  { PrefsStore store(dir.path()); }
  // The first store has left a new healthy file under this name, and it is damaged in turn. Copies
  // are named to the second, so two in one second differ only by the "-n" at the end.
  WriteFile(file, "second damaged file");  // most likely within the same second
  { PrefsStore store(dir.path()); }

  std::vector<std::string> contents;
  for (const fs::path& copy : DamagedCopies(file)) contents.push_back(ReadFile(copy));
  // A directory is listed in no particular order, so the contents are sorted before comparing.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file", "second damaged file"}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << log.Dump();
}

TEST(PrefsStoreWithoutAFolder, KeepsValuesForTheRunAndSaysSoOnce) {
  TempDir dir;
  WriteFile(dir / "blocker", "a file where the data folder should be");
  LogCapture log;
  // The parent of the data folder is an ordinary file, so the folder cannot be created, whatever
  // rights the test runs with.
  PrefsStore store(dir / "blocker" / "kickback");
  store.SetInt("UserLevel", 9);
  EXPECT_EQ(store.GetInt("UserLevel"), 9);
  // Opening, writing and reading together give a single warning.
  ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines()[0].text.find("kept for this run only"), std::string::npos) << log.Dump();
  // The store must not clear the obstacle away to make room for its folder.
  EXPECT_EQ(ReadFile(dir / "blocker"), "a file where the data folder should be");
}

}  // namespace
}  // namespace kb
