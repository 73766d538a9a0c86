// The vibration stand-in records every request with its clocks and hands real ones to the view.
#include "platform/vibration.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "support/headless_game.h"

using namespace kb;

// Checks that vibration calls are recorded in the running engine, that the listener hears only the
// one with a duration, and that the record is bounded. A headless game supplies the engine and its
// clock, Vibrate adds requests, and Requests reads them back.
TEST(VibrationStandIn, RecordsEachRequestAndShakesOnlyForOnesWithADuration) {
  test::HeadlessGame game;
  std::vector<int64_t> shaken;
  Vibration::SetListener([&](const VibrationRequest& r) { shaken.push_back(r.milliseconds); });
  game.StepSeconds(0.5f);
  Vibration::Vibrate(35);
  Vibration::Vibrate(0, 128, true);
  ASSERT_EQ(Vibration::Requests().size(), 2u);
  const VibrationRequest& first = Vibration::Requests()[0];
  EXPECT_EQ(first.milliseconds, 35);
  EXPECT_EQ(first.amplitude, -1);
  EXPECT_FALSE(first.cancel);
  EXPECT_NEAR(first.gameTime, 0.5, 1.0 / 60);
  EXPECT_EQ(Vibration::Requests()[1].amplitude, 128);
  EXPECT_TRUE(Vibration::Requests()[1].cancel);
  EXPECT_EQ(shaken, std::vector<int64_t>{35});
  Vibration::ClearRequests();
  EXPECT_TRUE(Vibration::Requests().empty());
}

TEST(VibrationStandIn, EachEngineKeepsItsOwnRecord) {
  {
    // The inner scope destroys the first game before the second is built, so a request left in
    // shared state would show up in the new record.
    test::HeadlessGame first;
    Vibration::Vibrate(50);
  }
  test::HeadlessGame second;
  EXPECT_TRUE(Vibration::Requests().empty());
}

TEST(VibrationStandIn, ALongRunKeepsOnlyTheLatestRequests) {
  test::HeadlessGame game;
  // Each duration is one more than the last, so the final loop can prove that the surviving
  // requests are an unbroken run ending at 5000.
  for (int64_t ms = 1; ms <= 5000; ++ms) Vibration::Vibrate(ms);
  const std::vector<VibrationRequest>& kept = Vibration::Requests();
  ASSERT_LE(kept.size(), 1024u);
  ASSERT_GE(kept.size(), 512u);
  EXPECT_EQ(kept.back().milliseconds, 5000);
  for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i].milliseconds, kept[i - 1].milliseconds + 1);
}
