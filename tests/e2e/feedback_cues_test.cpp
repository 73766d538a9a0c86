// The shipped game asks for its moments' looks as a player earns them: every kill of a won level
// asks for a "+N" of the cash it adds, the strike for a burst with the block's multiplier, and a
// gun that drops off the course in play for the edge flash. The looks are cues only: the
// committed solutions still replay hash for hash (solutions_test), and here the cues' figures
// match what the game counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/levelcheck/level_check.h"
#include "app/replay/replay_player.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "gun/GunController.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "support/headless_game.h"
#include "ui/StartButtonTap.h"
#include "ui/UIManager.h"

namespace kb::app {
namespace {

const std::filesystem::path kSolutionsFile =
    std::filesystem::path(__FILE__).parent_path() / "data" / "solutions.json";

struct Counted {
  int cashPops = 0, cashInPops = 0, strikes = 0, strikeMultiplier = 0, drops = 0;
};

Counted Count(const std::vector<FeedbackCue>& cues) {
  Counted c;
  for (const FeedbackCue& cue : cues) {
    if (cue.kind == CueKind::CashPop) ++c.cashPops, c.cashInPops += cue.amount;
    if (cue.kind == CueKind::Strike && ++c.strikes == 1) c.strikeMultiplier = cue.amount;
    c.drops += cue.kind == CueKind::Dropped;
  }
  return c;
}

class WonLevelCues : public ::testing::TestWithParam<int> {};

TEST_P(WonLevelCues, EveryKillPopsTheCashItAddsAndTheStrikeItsMultiplier) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the release build replays the solutions; under the sanitizer they take minutes";
#endif
  static const SolutionsLoad solutions = LoadSolutions(kSolutionsFile);
  ASSERT_TRUE(solutions.error.empty()) << solutions.error;
  const Solution* solution = nullptr;
  for (const Solution& s : solutions.solutions)
    if (s.levelNumber == GetParam()) solution = &s;
  ASSERT_NE(solution, nullptr);
  Counted counted;
  int killCash = -1;
  const Playback played = PlayBack(solution->replay, KB_ASSETS_DIR, [&](uint64_t, Engine&) {
    LevelManager* levels = LevelManager::instance.Get();
    if (!levels || levels->currentLevelState != LevelState::Ended) return true;
    counted = Count(FeedbackCues::Cues());
    // At the strike the level's cash is its kills' plus the level's own reward.
    killCash = UIManager::Instance->cashPerLevel - GameManager::Instance->levelCashReward;
    return false;
  });
  ASSERT_TRUE(played.error.empty()) << played.error;
  ASSERT_GE(killCash, 0) << "the level was won";
  EXPECT_EQ(counted.cashInPops, killCash);
  EXPECT_EQ(counted.cashPops > 0, killCash > 0);
  EXPECT_GE(counted.strikes, 1);
  EXPECT_EQ(counted.strikeMultiplier, solution->multiplier);
  EXPECT_EQ(counted.drops, 0);
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, WonLevelCues, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& level) {
                           return "Level" + std::to_string(level.param);
                         });

TEST(DropCue, AGunThatDropsOffTheCourseInPlayAsksForTheFlashOnce) {
  test::HeadlessGame game;
  ASSERT_TRUE(game.LoadScene(0));
  StartButtonTap start(1);
  for (int frame = 1; frame < 900 && !start.startFrame(); ++frame) {
    start.BeforeFrame(frame);
    game.StepFrames(1);
    start.AfterFrame(frame);
  }
  ASSERT_TRUE(start.startFrame()) << "the level went into play";
  game.StepFrames(5);
  EXPECT_EQ(Count(FeedbackCues::Cues()).drops, 0);
  ASSERT_TRUE(GunController::instance);
  Transform& gun = *GunController::instance->gunTr;
  EXPECT_EQ(FeedbackCues::subject(), &gun) << "the view's subject is the gun";
  const float below = GameManager::Instance->heightToUnfollowCamTarget - 5;
  gun.SetPosition({gun.position().x, below, gun.position().z});
  game.StepFrames(3);
  EXPECT_EQ(Count(FeedbackCues::Cues()).drops, 1);
  EXPECT_EQ(LevelManager::instance->currentLevelState, LevelState::Failed);
  EXPECT_EQ(FeedbackCues::subject(), nullptr) << "the camera let the gun go";
}

}  // namespace
}  // namespace kb::app
