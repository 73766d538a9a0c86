// The three settings (sound, music, haptics) as the store holds them while the interface starts:
// whatever ends the run, and whenever, a setting the player did not touch is as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "game/Prefs.h"
#include "platform/prefs.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"
#include "ui/UIManager.h"

namespace kb::test {
namespace {

using AddOns::Prefs;

// Sound on, music off, haptics on: an inversion of any one of them shows.
constexpr int kSound = 1, kMusic = 0, kHaptics = 1;
constexpr int kFramesWatched = 5;

struct Write {
  std::string key;
  std::optional<int> value;
};

bool IsSetting(const std::string& key) {
  return key == Prefs::SoundToggleKey || key == Prefs::MusicToggleKey || key == Prefs::HapticsToggleKey;
}

int StartingValue(const std::string& key) {
  if (key == Prefs::SoundToggleKey) return kSound;
  return key == Prefs::MusicToggleKey ? kMusic : kHaptics;
}

void StoreStartingSettings(const std::filesystem::path& dataDir) {
  PrefsStore store(dataDir);
  store.SetInt(Prefs::SoundToggleKey, kSound);
  store.SetInt(Prefs::MusicToggleKey, kMusic);
  store.SetInt(Prefs::HapticsToggleKey, kHaptics);
}

std::string SettingsIn(const std::filesystem::path& dataDir) {
  PrefsStore store(dataDir);
  std::string out;
  for (const char* key : {Prefs::SoundToggleKey, Prefs::MusicToggleKey, Prefs::HapticsToggleKey})
    out += std::to_string(store.GetInt(key, -1));
  return out;
}

const std::string kStartingSettings =
    std::to_string(kSound) + std::to_string(kMusic) + std::to_string(kHaptics);

TEST(SettingsAtLaunch, NoWriteFromLaunchToTheFifthFrameChangesASetting) {
  TempDir data;
  StoreStartingSettings(data.path());
  HeadlessOptions options;
  options.dataDir = data.path();
  HeadlessGame game(options);
  std::vector<Write> writes;
  PrefsStore::Instance().SetCommitListener([&](std::string_view key, std::optional<int> value) {
    writes.push_back({std::string(key), value});
  });
  ASSERT_TRUE(game.LoadScene(0));
  game.StepFrames(kFramesWatched);
  PrefsStore::Instance().SetCommitListener({});
  EXPECT_FALSE(writes.empty()) << "the first launch saves its markers: the listener hears commits";
  for (const Write& w : writes) {
    if (!IsSetting(w.key)) continue;
    EXPECT_EQ(w.value, StartingValue(w.key)) << w.key << " was written with another value";
  }
  EXPECT_EQ(UIManager::SoundAllowed, kSound == 1);
  EXPECT_EQ(UIManager::HapticsAllowed, kHaptics == 1);
}

// In a child: the shipped game launched on `dataDir`, killed outright (SIGKILL, nothing runs
// after) once `frames` frames have run, or at its `atCommit`-th committed write (from 1).
[[noreturn]] void LaunchAndDie(const std::filesystem::path& dataDir, int frames, int atCommit) {
  HeadlessOptions options;
  options.dataDir = dataDir;
  HeadlessGame game(options);
  int commits = 0;
  PrefsStore::Instance().SetCommitListener([&](std::string_view, std::optional<int>) {
    if (++commits == atCommit) raise(SIGKILL);
  });
  if (!game.LoadScene(0)) _exit(3);
  game.StepFrames(frames);
  raise(SIGKILL);
  _exit(4);
}

// The store's settings after the game was killed that way.
std::string SettingsAfterKill(int frames, int atCommit) {
  TempDir data;
  StoreStartingSettings(data.path());
  const pid_t child = fork();
  if (child == 0) LaunchAndDie(data.path(), frames, atCommit);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended otherwise: " << status;
  return SettingsIn(data.path());
}

TEST(SettingsAtLaunch, AKillAtAnyOfTheFirstFramesLeavesEverySettingAsItWas) {
  for (int frames = 0; frames <= kFramesWatched; ++frames)
    EXPECT_EQ(SettingsAfterKill(frames, 0), kStartingSettings) << "killed after " << frames << " frames";
}

TEST(SettingsAtLaunch, AKillAtAnyWriteOfTheLaunchLeavesEverySettingAsItWas) {
  // The first launch writes a handful of markers; a kill at each of them, and past the last.
  for (int commit = 1; commit <= 8; ++commit)
    EXPECT_EQ(SettingsAfterKill(kFramesWatched, commit), kStartingSettings) << "killed at write " << commit;
}

}  // namespace
}  // namespace kb::test
