// Losing a level on the shipped game, through taps only: shots fired while the barrel points
// ahead throw the gun back off the course.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/play_start.h"
#include "game/LevelManager.h"
#include "game/Prefs.h"
#include "platform/engine.h"
#include "platform/input/tap_script.h"
#include "shipped_game.h"

namespace kb::test {
namespace {

using Change = ShippedGame::Change;

// Pressed from the start button's frame on, like `--start-at 10 --taps ...` of the runner; this
// list, on seed 3, drops the gun off the back of the course.
constexpr const char* kDroppingTaps = "328,504,816,996";
constexpr int kMaxFrames = 1500;

TEST(FailPath, ADroppedGunFailsTheLevelAndTheSameLevelReloadsOneSecondLater) {
  HeadlessOptions options;
  options.seed = 3;
  ShippedGame play(options);
  std::string error;
  std::optional<TapScript> taps = TapScript::Parse(kDroppingTaps, &error);
  ASSERT_TRUE(taps) << error;
  app::PlayStarter starter(10);

  // Taps the test gives itself: the bot stays out of it.
  const auto step = [&] {
    const uint64_t frame = play.frame() + 1;
    taps->FeedFrame(static_cast<long long>(frame));
    starter.BeforeFrame(frame);
    const Change change = play.Step(false);
    starter.AfterFrame(frame);
    return change;
  };
  Change change = Change::None;
  for (int i = 0; i < kMaxFrames && change != Change::Failed; ++i) change = step();
  ASSERT_EQ(change, Change::Failed) << "the taps did not drop the gun";
  ASSERT_TRUE(starter.startFrame());
  const double failedAt = play.gameTime();
  EXPECT_EQ(LevelManager::instance->currentLevelState, LevelState::Failed);

  // The same level comes back one game second later, neither sooner nor advanced.
  while (play.gameTime() < failedAt + 0.95) ASSERT_NE(step(), Change::Loaded) << "reloaded too soon";
  for (int i = 0; i < 10 && change != Change::Loaded; ++i) change = step();
  ASSERT_EQ(change, Change::Loaded) << "no reload about a second after the failure";
  EXPECT_EQ(LevelManager::instance->currentLevelState, LevelState::ToBeStarted);
  EXPECT_EQ(LevelManager::instance->currentLevelPrefab(), 0);
  EXPECT_EQ(AddOns::Prefs::UserLev(), 1) << "a failure saves no progress";

  step();  // the new scene's first frame announces the level
  const std::vector<std::string> events = play.Events("event_analytics", "custom_event");
  std::vector<std::string> levels;
  for (const std::string& e : events)
    if (e.rfind("level_", 0) == 0) levels.push_back(e);
  EXPECT_EQ(levels, (std::vector<std::string>{R"(level_start {"id":0,"level_number":1})",
                                              R"(level_failed {"id":0,"level_number":1})",
                                              R"(level_start {"id":0,"level_number":1})"}));
}

}  // namespace
}  // namespace kb::test
