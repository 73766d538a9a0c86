// Scripted starts go through the start button like a finger: held back by whatever covers it.
#include <gtest/gtest.h>

#include "game/LevelManager.h"
#include "interface_fixture.h"
#include "ui/StartButtonTap.h"

namespace kb::test {
namespace {

using ScriptedStart = ShippedInterface;

// Runs frames 1, 2, … as the headless runner does, until play starts or `limit` frames.
long long RunUntilStarted(HeadlessGame& game, StartButtonTap& tap, long long limit) {
  for (long long frame = 1; frame <= limit; ++frame) {
    tap.BeforeFrame(frame);
    game.StepFrames(1);
    tap.AfterFrame(frame);
    if (tap.startFrame()) return *tap.startFrame();
  }
  return -1;
}

TEST_F(ScriptedStart, TheTapWaitsForTheSplashThenStartsThroughTheButton) {
  ASSERT_TRUE(game.LoadScene(0));
  ASSERT_NE(StartButtonTap::FindStartButton(), nullptr);
  EXPECT_EQ(StartButtonTap::FindStartButton()->gameObject().name(), "StartButton");
  StartButtonTap tap(10);
  const long long started = RunUntilStarted(game, tap, 600);
  // The splash covers the button for five seconds from the first frame.
  EXPECT_GE(started, 300);
  EXPECT_LE(started, 305);
  EXPECT_EQ(LevelManager::instance->currentLevelState, LevelState::InPlay);
  EXPECT_FALSE(Get("GameplayMenu").activeSelf()) << "the button's own action hid the menu";
  const Touch* touch = Input::FindTouch(StartButtonTap::kFinger);
  ASSERT_NE(touch, nullptr) << "listed in the snapshot in which it ended";
  EXPECT_TRUE(touch->beganOverUI) << "the interface's tap, not the gun's";
}

TEST_F(ScriptedStart, AnOpenPanelHoldsTheTapBackAndIsReportedByKind) {
  StartPastSplash();
  EXPECT_EQ(OpenPanelName(), std::nullopt);
  Tap("SettingsButton");
  game.StepSeconds(1.0f);
  EXPECT_EQ(OpenPanelName(), "Settings");
  EXPECT_EQ(StartButtonTap::TappablePoint(), std::nullopt) << "the panel's background is in front";
  StartButtonTap tap(1);
  EXPECT_EQ(RunUntilStarted(game, tap, 60), -1);
  Tap("CloseButton");
  game.StepSeconds(1.0f);
  EXPECT_EQ(OpenPanelName(), std::nullopt);
  EXPECT_GT(RunUntilStarted(game, tap, 10), 0);
  LevelManager::instance->LevelCompleted(2);
  EXPECT_EQ(OpenPanelName(), "LevelCompletePanel");
}

}  // namespace
}  // namespace kb::test
