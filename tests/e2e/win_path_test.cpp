// A whole won level of the shipped game, from a fresh installation: the bot starts level 1,
// plays it to a multiplier block, presses continue, and the next level loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/Prefs.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "shipped_game.h"
#include "ui/CurrencyCollector.h"
#include "ui/PanelManager.h"
#include "ui/UIManager.h"

namespace kb::test {
namespace {

using Change = ShippedGame::Change;
constexpr int kMaxFrames = 60 * 120;

// Only the events of these names, in order.
std::vector<std::string> Only(const std::vector<std::string>& events, const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  for (const std::string& e : events)
    for (const std::string& n : names)
      if (e == n || e.rfind(n + " ", 0) == 0) kept.push_back(e);
  return kept;
}

TEST(WinPath, LevelOneIsWonPaidOnceAndTheNextLevelLoads) {
  ShippedGame play;
  ASSERT_TRUE(play.StepUntil(Change::Won, kMaxFrames)) << "the bot did not win level 1";
  EXPECT_EQ(play.watch().levelNumber(), 1);
  EXPECT_EQ(play.watch().catalogueIndex(), 0);

  // The reward panel opens with the level's cash and the struck block's multiplier.
  const int multiplier = app::LevelWatch::StruckMultiplier();
  ASSERT_GT(multiplier, 0);
  UIManager& ui = *UIManager::Instance;
  const int cashPerLevel = ui.cashPerLevel;
  EXPECT_GE(cashPerLevel, 10) << "at least the level reward";
  play.Step();  // the panel opens as the frame goes on
  ASSERT_TRUE(ui.levelCompletePanel);
  EXPECT_TRUE(ui.levelCompletePanel->gameObject().activeInHierarchy());
  ASSERT_TRUE(ui.levelRewardText && ui.rewardMultiplierText);
  EXPECT_EQ(ui.levelRewardText->text, std::to_string(cashPerLevel));
  EXPECT_EQ(ui.rewardMultiplierText->text, "x" + std::to_string(multiplier));
  const int cashBefore = AddOns::Prefs::UserCash();
  EXPECT_EQ(AddOns::Prefs::UserLev(), 2) << "the saved level moves on with the win";

  // Continue (the bot presses it): paid once, the icons fly, and 0.2 s after they land the
  // scene reloads on level 2.
  int framesFlying = 0;
  double landedAt = -1;
  bool reloaded = false;
  for (int i = 0; i < kMaxFrames && !reloaded; ++i) {
    const bool wasFlying = CurrencyCollector::instance && CurrencyCollector::instance->moving();
    reloaded = play.Step() == Change::Loaded;
    if (reloaded) break;
    const bool flying = CurrencyCollector::instance && CurrencyCollector::instance->moving();
    if (flying) {
      ++framesFlying;
      EXPECT_EQ(AddOns::Prefs::UserCash(), cashBefore + cashPerLevel * multiplier)
          << "paid before the icons fly";
    }
    if (wasFlying && !flying) landedAt = play.gameTime();
  }
  ASSERT_TRUE(reloaded) << "the next level never loaded";
  EXPECT_GT(framesFlying, 10) << "the cash icons fly to the counter";
  ASSERT_GE(landedAt, 0);
  EXPECT_NEAR(play.gameTime() - landedAt, 0.2, 1.5 / 60.0);
  EXPECT_EQ(play.watch().levelNumber(), 2);
  EXPECT_EQ(AddOns::Prefs::UserCash(), cashBefore + cashPerLevel * multiplier) << "paid exactly once";
  for (int i = 0; i < 5; ++i) play.Step();  // the new level is assembled and announced
  EXPECT_EQ(play.watch().catalogueIndex(), 1);

  // Every service heard the level's story, in order.
  const std::vector<std::string> events = play.Events("event_analytics", "custom_event");
  const std::vector<std::string> levels = Only(events, {"level_start", "level_completed", "level_failed"});
  ASSERT_EQ(levels.size(), 3u) << ::testing::PrintToString(events);
  EXPECT_EQ(levels[0], R"(level_start {"id":0,"level_number":1})");
  EXPECT_EQ(levels[1].rfind(R"(level_completed {"id":0,"level_number":1,"time_taken":)", 0), 0u) << levels[1];
  EXPECT_EQ(levels[2], R"(level_start {"id":1,"level_number":2})");
  const auto first = std::find(events.begin(), events.end(), "launch_first_time");
  ASSERT_NE(first, events.end());
  EXPECT_EQ(std::count(events.begin(), events.end(), "launch_first_time"), 1);
  EXPECT_LT(first - events.begin(), std::find(events.begin(), events.end(), levels[0]) - events.begin())
      << "a first launch is told before its first level starts";

  const std::vector<std::string> progression = play.Events("game_analytics", "progression_event");
  EXPECT_EQ(progression, (std::vector<std::string>{"start 0/1", "complete 0/1", "start 1/2"}));
  // The level flow reports to attribution only what the ad side sends: no level events.
  for (const std::string& e : play.Events("attribution", "send_event"))
    EXPECT_EQ(e.find("level"), std::string::npos) << e;
}

}  // namespace
}  // namespace kb::test
