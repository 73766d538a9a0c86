// A preference file the game cannot use as it is (it may not read it, may not write it, someone
// holds it locked, a folder stands in its place) is not damaged: it stays exactly where and as
// it is, the run keeps its values in memory (starting from the saved ones when they can be
// read), and one warning says so.
//
// File permissions mean nothing to root, so each case runs in a child process as an ordinary
// user when the tests run as root.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "platform/prefs/raw_prefs_file.h"
#include "support/child_process.h"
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

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process, as an ordinary user when we are root; returns what the body
// reported (empty: all as expected) or how the child ended.
std::string AsPlayer(const std::function<std::string()>& body) {
  test::ChildOutcome outcome = test::RunInChild([&]() -> std::string {
    if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return "cannot drop root";
    return body();
  });
  if (!WIFEXITED(outcome.status) || WEXITSTATUS(outcome.status) != 0)
    outcome.report += " (the child ended with status " + std::to_string(outcome.status) + ")";
  return outcome.report;
}

// A healthy store holding UserLevel 7, in a folder the ordinary user may enter and change.
fs::path HealthyStore(const TempDir& dir) {
  fs::permissions(dir.path(), fs::perms::all);
  const fs::path file = dir / "prefs.sqlite";
  RawSql(file,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
         "INSERT INTO prefs VALUES('UserLevel', 7)");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  return file;
}

struct UnusableCase {
  const char* name;
  std::function<void(const TempDir&, const fs::path&)> make;
  const char* reason;  // in the warning
  int savedLevel;      // what UserLevel reads: the saved 7 when the file could be read, else the default
};

void PrintTo(const UnusableCase& c, std::ostream* os) {
  *os << c.name;
}

class UnusablePrefsFile : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusablePrefsFile, StaysAsItIsWhileTheRunKeepsItsValuesInMemory) {
  TempDir dir;
  const fs::path file = HealthyStore(dir);
  GetParam().make(dir, file);
  const bool folder = fs::is_directory(file);
  const std::string before = folder ? "" : ReadFile(file);

  const std::string report = AsPlayer([&]() -> std::string {
    std::ostringstream problems;
    LogCapture log;
    {
      PrefsStore store(dir.path());
      if (store.persistent()) problems << "the store claims to be on disk; ";
      if (store.GetInt("UserLevel", 1) != GetParam().savedLevel)
        problems << "UserLevel reads " << store.GetInt("UserLevel", 1) << "; ";
      store.SetInt("UserLevel", 8);
      store.SetInt("UserCash", 50);
      if (store.GetInt("UserLevel", 1) != 8 || store.GetInt("UserCash") != 50)
        problems << "the run does not read back what it wrote; ";
    }
    const auto lines = log.lines();
    if (lines.size() != 1 || lines[0].level != LogLevel::Warning ||
        lines[0].text.find(GetParam().reason) == std::string::npos ||
        lines[0].text.find("kept for this run only") == std::string::npos)
      problems << "expected one warning with \"" << GetParam().reason << "\", got: " << log.Dump();
    return problems.str();
  });
  EXPECT_EQ(report, "");

  EXPECT_TRUE(DamagedCopies(file).empty()) << "nothing is moved aside";
  ASSERT_TRUE(fs::exists(file));
  if (!folder) {
    EXPECT_EQ(ReadFile(file), before) << "the file is left exactly as it was";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusablePrefsFile,
                         ::testing::Values(UnusableCase{"NotReadable",
                                                        [](const TempDir&, const fs::path& f) {
                                                          fs::permissions(f, fs::perms::none);
                                                        },
                                                        "cannot be read (Permission denied)", 1},
                                           UnusableCase{"ReadOnlyFile",
                                                        [](const TempDir&, const fs::path& f) {
                                                          fs::permissions(f, fs::perms::owner_read |
                                                                                 fs::perms::group_read |
                                                                                 fs::perms::others_read);
                                                        },
                                                        "cannot be written", 7},
                                           UnusableCase{"ReadOnlyFolder",
                                                        [](const TempDir& d, const fs::path&) {
                                                          fs::permissions(d.path(),
                                                                          fs::perms::owner_all |
                                                                              fs::perms::group_read |
                                                                              fs::perms::group_exec |
                                                                              fs::perms::others_read |
                                                                              fs::perms::others_exec);
                                                        },
                                                        "cannot be written", 7},
                                           UnusableCase{"AFolderInItsPlace",
                                                        [](const TempDir&, const fs::path& f) {
                                                          fs::remove(f);
                                                          fs::create_directory(f);
                                                        },
                                                        "cannot be opened", 1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(UnusablePrefsFile, HeldByAnotherWriterItsValuesAreReadAndItStaysAsItIs) {
  TempDir dir;
  const fs::path file = HealthyStore(dir);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET value = 9", nullptr, nullptr, nullptr),
            SQLITE_OK);
  LogCapture log;
  {
    PrefsStore store(dir.path());  // waits out its busy time-out, then gives up on writing
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(store.GetInt("UserLevel", 1), 7) << "the last committed value";
    store.SetInt("UserLevel", 8);
    EXPECT_EQ(store.GetInt("UserLevel", 1), 8);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump();
  EXPECT_TRUE(log.Contains("database is locked")) << log.Dump();
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(DamagedCopies(file).empty());
  EXPECT_EQ(PrefsStore(dir.path()).GetInt("UserLevel", 1), 9) << "the other writer's commit is there";
}

TEST(UnusablePrefsFile, AFileThatStopsTakingWritesMidRunIsSaidOnceAndTheRunGoesOn) {
  TempDir dir;
  const fs::path file = HealthyStore(dir);
  LogCapture log;
  {
    PrefsStore store(dir.path());
    ASSERT_TRUE(store.persistent()) << log.Dump();
    store.SetInt("UserCash", 10);
    // Another program takes the write lock and keeps it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 5; ++i) store.SetInt("UserCash", 20 + i);
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(store.GetInt("UserCash"), 24);
    EXPECT_EQ(store.GetInt("UserLevel", 1), 7) << "the saved values come along";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
  ASSERT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump();
  EXPECT_TRUE(log.Contains("cannot write \"UserCash\" (database is locked)")) << log.Dump();
  EXPECT_EQ(PrefsStore(dir.path()).GetInt("UserCash"), 10) << "the last value committed to the file";
}

}  // namespace
}  // namespace kb
