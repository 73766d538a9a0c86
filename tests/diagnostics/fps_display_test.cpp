// The frame-rate overlay on the real engine clock: readings, the delayed statistics, play time.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/FPSDisplay.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/headless_game.h"

using namespace kb;

namespace {

class FpsOverlay : public ::testing::Test {
 protected:
  FpsOverlay() {
    GameObject& playTime = GameObject::Create("PlayTime");
    _playTime = &playTime.AddComponent<Text>();
    GameObject& overlay = GameObject::Create("FPS");
    _label = &overlay.AddComponent<Text>();
    _fps = &overlay.AddComponent<FPSDisplay>();
    _fps->PlayTimeText = _playTime;
  }
  const std::string& Shown() const { return _label->text; }
  // One reading of exactly 60 frames per second in binary floating point: 7 frames at 64 and
  // one at 32 frames per second, 9/64 s in all (the overlay's interval in these tests).
  void StepReadingOf60() {
    _game.StepFrames(7, 1.0f / 64.0f);
    _game.StepFrames(1, 1.0f / 32.0f);
  }

  test::HeadlessGame _game;
  Text* _playTime = nullptr;
  Text* _label = nullptr;
  FPSDisplay* _fps = nullptr;
};

TEST_F(FpsOverlay, AsksForItsFrameRateAndTakesItsOwnLabel) {
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_EQ(_fps->uguiText.Get(), _label);
}

TEST_F(FpsOverlay, ReadingsBeforeTheDelayShowOnlyRateAndFrameTime) {
  _game.StepFrames(29);
  EXPECT_EQ(Shown(), "") << "the first reading comes after half a second";
  _game.StepFrames(1);
  EXPECT_EQ(Shown(), "FPS: 60 (17 ms)\nAvg FPS: 0\nMax FPS: 0 | Min FPS: 1000");
  EXPECT_NEAR(_fps->CurrentFPS(), 60.0f, 1e-3f);
  _game.StepFrames(30, 1.0f / 30.0f);
  EXPECT_EQ(Shown(), "FPS: 30 (33 ms)\nAvg FPS: 0\nMax FPS: 0 | Min FPS: 1000");
}

// At 59.9 frames per second readings come at frames 30, 60, 90, 120; the statistics switch on at
// 1.5 s after the first frame, between the third and the fourth.
TEST_F(FpsOverlay, TheFirstReadingAfterTheDelaySetsMinimumMaximumAndAverage) {
  const float frame = 1.0f / 59.9f;
  _game.StepFrames(119, frame);
  EXPECT_TRUE(_fps->StartCalculation);
  EXPECT_EQ(Shown(), "FPS: 60 (17 ms)\nAvg FPS: 0\nMax FPS: 0 | Min FPS: 1000");
  _game.StepFrames(1, frame);
  EXPECT_EQ(Shown(), "FPS: 60 (17 ms)\nAvg FPS: 59\nMax FPS: 59 | Min FPS: 59") << "59.9, truncated";
}

TEST_F(FpsOverlay, ReadingsOf60_50_40AverageTo50) {
  _fps->updateInterval = 9.0f / 64.0f;
  // Eleven readings of 60: the statistics switch on inside the eleventh, which is the first counted.
  for (int i = 0; i < 10; ++i) StepReadingOf60();
  EXPECT_EQ(Shown(), "FPS: 60 (17 ms)\nAvg FPS: 0\nMax FPS: 0 | Min FPS: 1000");
  StepReadingOf60();
  EXPECT_EQ(Shown(), "FPS: 60 (17 ms)\nAvg FPS: 60\nMax FPS: 60 | Min FPS: 60");
  _game.StepFrames(8, 0.02f);
  EXPECT_EQ(Shown(), "FPS: 50 (20 ms)\nAvg FPS: 55\nMax FPS: 60 | Min FPS: 50");
  _game.StepFrames(6, 0.025f);
  EXPECT_EQ(Shown(), "FPS: 40 (25 ms)\nAvg FPS: 50\nMax FPS: 60 | Min FPS: 40");

  _fps->ResetFPS();
  _game.StepFrames(8, 0.02f);
  EXPECT_EQ(Shown(), "FPS: 50 (20 ms)\nAvg FPS: 50\nMax FPS: 50 | Min FPS: 50")
      << "a reset clears the extremes, not the average";
}

TEST_F(FpsOverlay, PlayTimeRunsInGameTimeAndTheRateInRealFrames) {
  _game.StepFrames(300);
  EXPECT_EQ(_playTime->text, "Play Time: 00:05");
  Time::SetTimeScale(0.3f);
  _game.StepFrames(630);  // 10.5 real seconds, 3.15 game seconds
  EXPECT_NEAR(_fps->PlayTime, 8.15f, 0.01f);
  EXPECT_EQ(_playTime->text, "Play Time: 00:08");
  EXPECT_EQ(Shown().substr(0, 15), "FPS: 60 (17 ms)") << "slow motion does not lower the rate";
}

TEST_F(FpsOverlay, AFrameWithoutGameTimeTakesNoReading) {
  _game.StepFrames(30);
  const std::string before = Shown();
  const float playTime = _fps->PlayTime;
  Time::SetTimeScale(0.0f);
  _game.StepFrames(120);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(_fps->frames, 0) << "paused frames are not counted either";
  EXPECT_EQ(_fps->PlayTime, playTime);
  Time::SetTimeScale(1.0f);
  _game.StepFrames(30, 1.0f / 20.0f);
  EXPECT_EQ(Shown().substr(0, 15), "FPS: 20 (50 ms)");
}

TEST(FpsOverlayWithoutLabels, SaysSoAndStillMeasures) {
  test::HeadlessGame game;
  FPSDisplay& fps = GameObject::Create("Bare").AddComponent<FPSDisplay>();
  game.StepFrames(31);
  EXPECT_EQ(game.log().CountContaining("FPSDisplay on 'Bare': no text label on its object"), 1);
  EXPECT_NEAR(fps.CurrentFPS(), 60.0f, 1e-3f);
  EXPECT_GT(fps.PlayTime, 0.5f);
}

}  // namespace
