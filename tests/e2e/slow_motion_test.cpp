// Slowing time down, on the shipped game, through taps only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bot/scene_view.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "shipped_game.h"

namespace kb::test {
namespace {

using Change = ShippedGame::Change;

TEST(SlowMotion, AShotAtATargetSlowsTimeAndTheGunHoldsFireUntilItEnds) {
  ShippedGame play;
  GameManager* session = nullptr;
  bool slowed = false;
  // At most 7200 frames, two minutes at 60 FPS, for the bot to find a target.
  for (int i = 0; i < 60 * 120 && !slowed; ++i) {
    play.Step();
    // The manager is looked up again every frame, because a scene load during the wait can replace
    // it.
    session = GameManager::Instance.Get();
    slowed = session && session->slowMotioning();
  }
  ASSERT_TRUE(slowed) << "the bot never shot at a target";
  EXPECT_FLOAT_EQ(Time::timeScale(), session->slowestTimeScale);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
  // The physics step shrinks with the time scale, 0.01 s to 0.003 s, so slowed motion still gets
  // as many steps per frame.
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.3f * 0.01f);
  GunController& gun = *GunController::instance;
  EXPECT_FALSE(gun.canFire);

  // Taps while time is slow fire nothing.
  const long long shots = GunController::ShotsFiredSinceLaunch();
  int slowFrames = 0;
  // The cap of 180 frames keeps the loop finite if slow motion never ends; the checks below then
  // report it.
  while (session->slowMotioning() && slowFrames < 60 * 3) {
    const auto point = app::FreeScreenPoint();
    ASSERT_TRUE(point);
    Input::PointerDown(0, *point);
    // The bot sits out these frames, so the test's own taps are the only input.
    play.Step(false);
    Input::PointerUp(0, *point);
    play.Step(false);
    slowFrames += 2;
    // Slow motion may have ended within these two frames, and from then on a shot is allowed, so
    // the count is compared only while it lasts.
    if (session->slowMotioning()) {
      EXPECT_EQ(GunController::ShotsFiredSinceLaunch(), shots);
    }
  }
  EXPECT_FALSE(session->slowMotioning()) << "slow motion ends (by the bullet or after 1.5 s of real time)";
  // Frames are counted in pairs, so the limit is the 90 frames plus one pair.
  EXPECT_LE(slowFrames, 92) << "1.5 s of real time is 90 frames";
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(gun.canFire) << "the level is still in play";
}

}  // namespace
}  // namespace kb::test
