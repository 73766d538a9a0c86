// The game may be killed at any moment (the player swipes it away, the system ends it): every
// write that returned is there at the next launch, and the file is never left damaged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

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
using test::TempDir;

// Runs `writes` in a child process that tells the parent (with one byte) when `writes` asks it
// to, and is then killed with SIGKILL: no destructor, no close, no checkpoint runs.
void KilledWhileWriting(const std::function<void(const std::function<void()>& ready)>& writes) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    writes([&] {
      if (write(pipeEnds[1], "r", 1) != 1) _exit(3);
    });
    _exit(0);  // not reached when the parent kills in time; _exit skips every destructor anyway
  }
  close(pipeEnds[1]);
  char byte = 0;
  const bool ready = read(pipeEnds[0], &byte, 1) == 1;
  close(pipeEnds[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(ready) << "the child ended before it was ready (status " << status << ")";
}

std::string QuickCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  std::string answer = sqlite3_step(check) == SQLITE_ROW
                           ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                           : "no answer";
  sqlite3_finalize(check);
  sqlite3_close(db);
  return answer;
}

TEST(PrefsStoreCrash, EveryWriteThatReturnedIsThereAfterTheGameIsKilled) {
  TempDir dir;
  { PrefsStore(dir.path()).SetInt("UserCash", 5); }
  KilledWhileWriting([&](const std::function<void()>& ready) {
    PrefsStore store(dir.path());
    store.SetInt("UserLevel", 7);
    store.SetInt("UserCash", 250);
    store.SetInt("SoundToggle", 0);
    store.DeleteKey("UserCash");
    store.SetInt("UserCash", 300);
    ready();
    pause();
  });
  // The writes were left in the log, not yet in the file itself: the next launch plays them in.
  ASSERT_TRUE(fs::exists(dir / "prefs.sqlite-wal"));

  LogCapture log;
  {
    PrefsStore store(dir.path());
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.GetInt("UserLevel", 1), 7);
    EXPECT_EQ(store.GetInt("UserCash"), 300);
    EXPECT_EQ(store.GetInt("SoundToggle", 1), 0);
  }
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
  EXPECT_TRUE(DamagedCopies(dir / "prefs.sqlite").empty());
  EXPECT_EQ(QuickCheck(dir / "prefs.sqlite"), "ok");
}

TEST(PrefsStoreCrash, AKillInTheMiddleOfWritingLeavesAHealthyFileWithEveryFinishedWrite) {
  TempDir dir;
  constexpr int kBeforeReady = 600;
  KilledWhileWriting([&](const std::function<void()>& ready) {
    PrefsStore store(dir.path());
    // Two keys written one after the other, for ever: the kill lands between or inside writes,
    // and the log has been checkpointed into the file on the way (at a thousand pages).
    for (int i = 1;; ++i) {
      store.SetInt("First", i);
      store.SetInt("Second", i);
      if (i == kBeforeReady) ready();
    }
  });
  LogCapture log;
  PrefsStore store(dir.path());
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
  EXPECT_TRUE(DamagedCopies(dir / "prefs.sqlite").empty());
  const int first = store.GetInt("First"), second = store.GetInt("Second");
  EXPECT_GE(second, kBeforeReady);
  EXPECT_TRUE(first == second || first == second + 1) << "First " << first << ", Second " << second;
  EXPECT_EQ(QuickCheck(dir / "prefs.sqlite"), "ok");
}

TEST(PrefsStore, SettingTheValueAKeyHoldsNeedsNoWriteAndAnyOtherValueIsWritten) {
  TempDir dir;
  {
    PrefsStore store(dir.path());
    store.SetInt("UserLevel", 3);
  }
  RawSql(dir / "prefs.sqlite",
         "INSERT INTO prefs VALUES('Text', 'seven'), ('Real', 7.5), ('Blob', x'07'), ('Huge', 4294967303)");
  LogCapture log;
  PrefsStore store(dir.path());
  {
    // With another program holding the write lock, a write would wait and then give up on the file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetInt("UserLevel", 3);
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(log.lines().empty()) << log.Dump();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  // A value that only looks the same (7 as text, a real, a blob, 7 plus 2^32) is replaced.
  for (const char* key : {"Text", "Real", "Blob", "Huge"}) store.SetInt(key, 7);
  store.SetInt("UserLevel", 4);
  PrefsStore reopened(dir.path());
  for (const char* key : {"Text", "Real", "Blob", "Huge"}) EXPECT_EQ(reopened.GetInt(key, -1), 7) << key;
  EXPECT_EQ(reopened.GetInt("UserLevel"), 4);
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

}  // namespace
}  // namespace kb
