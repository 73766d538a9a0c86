// The game killed outright (SIGKILL: a phone reclaiming memory, a battery pulled) at random
// moments of play, a hundred times over one data folder. After each kill the next launch opens
// the store without calling it damaged, and every saved value is the last one committed before
// the kill: never an older one, never a mix of two writes. The analytics files hold whole
// lines only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "game/Prefs.h"
#include "platform/prefs.h"
#include "support/headless_game.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

namespace fs = std::filesystem;
using AddOns::Prefs;

constexpr int kKills = 100;

// In the child: the shipped scene plays while the player's progress is saved every frame, the
// level through the level manager's own advance; each commit is told to the parent once it
// has returned. Never returns.
[[noreturn]] void PlayAndSave(const fs::path& dataDir, int reportFd) {
  {
    HeadlessOptions options;
    options.dataDir = dataDir;
    HeadlessGame game(options);
    if (!game.LoadScene(0)) _exit(3);
    for (;;) {
      const int level = Prefs::UserLev();
      // Cash first, then the level: a kill between them leaves cash one step ahead.
      Prefs::SetUserCash(level + 1);
      Prefs::SetUserLev(level + 1);
      const int32_t committed = level + 1;
      if (write(reportFd, &committed, sizeof committed) != sizeof committed) _exit(4);
      game.StepFrames(1);
    }
  }
}

struct Kill {
  int32_t lastReported = 0;  // the last commit the child told of before it died
};

// Kills the child `after` its start, or `after` its first commit when `inPlay`.
Kill RunAndKill(const fs::path& dataDir, bool inPlay, std::chrono::microseconds after) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    PlayAndSave(dataDir, ends[1]);
  }
  close(ends[1]);
  Kill result;
  if (inPlay && read(ends[0], &result.lastReported, sizeof result.lastReported) != sizeof result.lastReported)
    ADD_FAILURE() << "the child never saved anything";
  std::this_thread::sleep_for(after);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
  for (int32_t value; read(ends[0], &value, sizeof value) == sizeof value;) result.lastReported = value;
  close(ends[0]);
  return result;
}

// Every line of every analytics file is a whole JSON object.
std::string TornLines(const fs::path& dataDir) {
  std::ostringstream problems;
  if (!fs::exists(dataDir / "analytics")) return "";
  for (const auto& entry : fs::directory_iterator(dataDir / "analytics")) {
    const std::string text = ReadFile(entry.path());
    if (!text.empty() && text.back() != '\n') problems << entry.path().filename() << " ends mid-line; ";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (!nlohmann::json::accept(line))
        problems << entry.path().filename() << ": " << line.substr(0, 80) << "; ";
  }
  return problems.str();
}

TEST(KilledGame, EverySavedValueIsTheLastCommittedAndTheStoreOpensClean) {
  TempDir data;
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> moment(0, 20000);  // microseconds
  int32_t previous = 1;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1));
    // Every other kill lands while the game starts (loading, first saves), the rest in play.
    const Kill kill = RunAndKill(data.path(), round % 2 == 1, std::chrono::microseconds(moment(random)));

    LogCapture log;
    PrefsStore store(data.path());
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(log.lines().size(), 0u) << log.Dump();
    const int level = store.GetInt(Prefs::UserLevelKey, 1);
    const int cash = store.GetInt(Prefs::UserCashKey, 0);
    // The commit the child was making when it died may or may not have landed.
    EXPECT_GE(level, std::max(previous, kill.lastReported));
    EXPECT_LE(level, std::max(previous, kill.lastReported) + 1);
    const bool nothingYet = !store.HasKey(Prefs::UserLevelKey) && !store.HasKey(Prefs::UserCashKey);
    EXPECT_TRUE(nothingYet || cash == level || cash == level + 1)
        << "cash " << cash << " with level " << level;
    EXPECT_EQ(TornLines(data.path()), "");
    previous = level;
  }
  EXPECT_GT(previous, kKills / 2) << "progress was saved in most rounds";
}

}  // namespace
}  // namespace kb::test
