// A store that fell back to memory for the run (a lock, a full disk) tries the file again at
// later writes, with waits that grow while it keeps failing, and once the file takes writes
// again it holds every change of the run; said once each way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/prefs.h"
#include "platform/prefs/raw_prefs_file.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::RawSql;
using test::TempDir;

constexpr const char* kSavingAgain = "saving works again";

// Another program holding the file's write lock until it lets go.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& file) {
    sqlite3_open(file.c_str(), &_db);
    _held = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() {
    Release();
    sqlite3_close(_db);
  }
  bool held() const { return _held; }
  void Release() {
    if (_held) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    _held = false;
  }

 private:
  sqlite3* _db = nullptr;
  bool _held = false;
};

TEST(PrefsSavingAgain, AfterALockIsGoneTheNextWriteSavesEveryChangeOfTheRun) {
  TempDir dir;
  RawSql(dir / "prefs.sqlite",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
         "INSERT INTO prefs VALUES('UserLevel', 7), ('TutorialNode', 3)");
  LogCapture log;
  {
    PrefsStore store(dir.path());
    ASSERT_TRUE(store.persistent()) << log.Dump();
    WriteLock other(dir / "prefs.sqlite");
    ASSERT_TRUE(other.held());
    store.SetInt("UserLevel", 8);  // falls back to memory
    ASSERT_FALSE(store.persistent());
    store.SetInt("UserCash", 5);  // tries at once, and fails: the lock is still held
    store.DeleteKey("TutorialNode");
    EXPECT_FALSE(store.persistent());
    other.Release();
    // Within the wait after a failed try, a write does not try again.
    store.SetInt("UserCash", 6);
    EXPECT_FALSE(store.persistent()) << "tried again before the wait was over";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    store.SetInt("UserCash", 7);
    EXPECT_TRUE(store.persistent()) << log.Dump();
    store.SetInt("HapticsToggle", 0);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "one each way\n" << log.Dump();
  EXPECT_EQ(log.CountContaining(kSavingAgain), 1) << log.Dump();
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
  PrefsStore reopened(dir.path());
  EXPECT_EQ(reopened.GetInt("UserLevel"), 8);
  EXPECT_EQ(reopened.GetInt("UserCash"), 7);
  EXPECT_FALSE(reopened.HasKey("TutorialNode")) << "a deletion in memory reaches the file too";
  EXPECT_EQ(reopened.GetInt("HapticsToggle", 1), 0);
}

// A file that could not be read at all is never written over with what the run made up from
// defaults: its saved values stay.
TEST(PrefsSavingAgain, AFileThatCouldNotBeReadIsNotWrittenOver) {
  TempDir dir;
  fs::create_directory(dir / "prefs.sqlite");  // a folder where the file should be
  LogCapture log;
  {
    PrefsStore store(dir.path());
    ASSERT_FALSE(store.persistent());
    store.SetInt("UserLevel", 2);
    fs::remove(dir / "prefs.sqlite");
    RawSql(dir / "prefs.sqlite",
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO prefs VALUES('UserLevel', 9)");
    store.SetInt("UserLevel", 3);
    EXPECT_FALSE(store.persistent());
  }
  EXPECT_EQ(PrefsStore(dir.path()).GetInt("UserLevel"), 9);
  EXPECT_EQ(log.CountContaining(kSavingAgain), 0) << log.Dump();
}

// Runs `body` in a child process with a tmpfs of `kilobytes` mounted on `where` in a mount
// namespace of the child's own (a user namespace too when we are not root). Returns the body's
// report (empty: all as expected), or nothing when no tmpfs can be mounted here.
std::optional<std::string> OnSmallDisk(const fs::path& where, int kilobytes,
                                       const std::function<std::string()>& body) {
  constexpr int kCannotMount = 99;
  test::ChildOutcome outcome = test::RunInChild([&]() -> std::string {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const bool root = uid == 0;
    if (unshare(root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(kCannotMount);
    if (!root) {
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Nothing mounted here may reach the machine's own mount table.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(kCannotMount);
    const std::string size = "size=" + std::to_string(kilobytes) + "k";
    if (mount("kickback-test", where.c_str(), "tmpfs", 0, size.c_str()) != 0) _exit(kCannotMount);
    return body();
  });
  if (WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == kCannotMount) return std::nullopt;
  if (!WIFEXITED(outcome.status) || WEXITSTATUS(outcome.status) != 0)
    outcome.report += " (the child ended with status " + std::to_string(outcome.status) + ")";
  return outcome.report;
}

// Fills the disk that `folder` is on to its last byte.
void Fill(const fs::path& folder) {
  const int fd = open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  static const char block[4096] = {};
  while (write(fd, block, sizeof block) > 0) {
  }
  close(fd);
}

TEST(PrefsSavingAgain, OnADiskThatFillsUpTheRunsProgressIsSavedOnceThereIsRoomAgain) {
  TempDir dir;
  const fs::path disk = dir / "disk";
  fs::create_directory(disk);
  const std::optional<std::string> report = OnSmallDisk(disk, 512, [&]() -> std::string {
    std::ostringstream problems;
    LogCapture log;
    int reached = 0;
    {
      PrefsStore store(disk);
      if (!store.persistent()) return "the store did not start on disk: " + log.Dump();
      store.SetInt("UserLevel", 2);
      Fill(disk);
      // Each level reached is a write; the write-ahead log grows a page for each.
      int level = 3;
      for (; level < 200 && store.persistent(); ++level) store.SetInt("UserLevel", level);
      if (store.persistent()) return "the full disk took every write";
      fs::remove(disk / "filler");
      store.SetInt("UserCash", 50);
      if (!store.persistent()) problems << "did not go back to the file once there was room; ";
      reached = level + 1;
      store.SetInt("UserLevel", reached);
    }
    if (log.Count(LogLevel::Warning) != 2) problems << "not one warning each way: " << log.Dump();
    if (log.CountContaining(kSavingAgain) != 1) problems << "not said once that saving works: " << log.Dump();
    PrefsStore restarted(disk);
    if (restarted.GetInt("UserLevel") != reached || restarted.GetInt("UserCash") != 50)
      problems << "after a restart: UserLevel " << restarted.GetInt("UserLevel") << " (expected " << reached
               << "), UserCash " << restarted.GetInt("UserCash") << "; ";
    return problems.str();
  });
  if (!report) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace of our own here";
  EXPECT_EQ(*report, "");
}

// A disk too full even for SQLite's shared-memory file at launch: the saved values are still read,
// the run goes on from them, and its progress is saved once there is room.
TEST(PrefsSavingAgain, ADiskFullAtLaunchStillGivesTheSavedValuesAndSavesTheRunLater) {
  TempDir dir;
  const fs::path disk = dir / "disk";
  fs::create_directory(disk);
  const std::optional<std::string> report = OnSmallDisk(disk, 256, [&]() -> std::string {
    std::ostringstream problems;
    LogCapture log;
    {
      PrefsStore first(disk);
      first.SetInt("UserLevel", 5);
    }
    Fill(disk);
    {
      PrefsStore store(disk);
      if (store.persistent()) return "the full disk opened as usual: the case is not made here";
      if (store.GetInt("UserLevel", 1) != 5)
        problems << "UserLevel reads " << store.GetInt("UserLevel", 1) << "; ";
      store.SetInt("UserLevel", 6);
      fs::remove(disk / "filler");
      std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the wait after a failed try
      store.SetInt("UserCash", 30);
      if (!store.persistent()) problems << "did not go back to the file once there was room; ";
    }
    if (log.CountContaining(kSavingAgain) != 1) problems << "not said once that saving works: " << log.Dump();
    PrefsStore restarted(disk);
    if (restarted.GetInt("UserLevel") != 6 || restarted.GetInt("UserCash") != 30)
      problems << "after a restart: UserLevel " << restarted.GetInt("UserLevel") << ", UserCash "
               << restarted.GetInt("UserCash") << "; ";
    return problems.str();
  });
  if (!report) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace of our own here";
  EXPECT_EQ(*report, "");
}

}  // namespace
}  // namespace kb
