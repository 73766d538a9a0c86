// The paced collection loop: when its slices run, how large they are, and when it stops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "diagnostics/GarbageManager.h"
#include "platform/engine.h"
#include "platform/memory.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

using Brintle::Core::GarbageManager;
using namespace kb;

namespace {

constexpr float kFrame = test::HeadlessGame::kFrameSeconds;

// Every test gets its own asset directory and its own game, so collectors and counters start
// afresh.
class GarbageManagerTest : public ::testing::Test {
 protected:
  // The project and scene files must be on disk before the game is built on that directory, which
  // is why the game is held by pointer and created last. The scene's collector waits 1 s and is
  // the one the reload test loads as scene 0.
  GarbageManagerTest() {
    test::WriteFile(_assets / "settings/project.json", R"({"scenes": ["scenes/collector.json"]})");
    test::WriteFile(_assets / "scenes/collector.json", R"({"objects": [
      {"name": "Collector", "components": [{"type": "GarbageManager", "garbageCollectionDelay": 1}]}]})");
    _game = std::make_unique<test::HeadlessGame>(_assets.path());
  }

  // A collector built in code; its loop starts with the next frame.
  GarbageManager& Make(float delay = 5.0f, bool allow = true) {
    // The fields are set after the component is added but before a frame runs, so the loop sees
    // these values from its start.
    auto& collector = GameObject::Create("Collector").AddComponent<GarbageManager>();
    collector.garbageCollectionDelay = delay;
    collector.allowGarbageCollection = allow;
    return collector;
  }
  static uint64_t Slices() { return Memory::stats().slices; }

  // Declared before the game so that it is destroyed after it; the directory outlives the game
  // that reads from it.
  test::TempDir _assets{"kickback-collector"};
  std::unique_ptr<test::HeadlessGame> _game;
};

struct PaceCase {
  const char* name;
  float timeScale;
  uint64_t budget;  // of each slice at 60 frames per second of real time
};

void PrintTo(const PaceCase& c, std::ostream* os) {
  *os << c.name;
}

// GarbageManagerTest is already a GoogleTest fixture, so the parameter is added through
// WithParamInterface and not through TestWithParam, which would bring in a second Test base.
class CollectionPace : public GarbageManagerTest, public ::testing::WithParamInterface<PaceCase> {};

// The wait is real time: the slices keep their pace in slow motion and while the game is paused,
// and only the budget follows the frames' game time.
TEST_P(CollectionPace, ASliceEveryDelayOfRealTimeFromTheFirstFrame) {
  // The scale is set before the first frame because the first budget is taken from that frame's
  // game time.
  Time::SetTimeScale(GetParam().timeScale);
  Make(5.0f);
  _game->StepFrames(1);  // the first frame starts the loop
  EXPECT_TRUE(Memory::pacedCollection());
  // 298 frames after the first are about 4.97 s, just short of the delay; two more make 5 s. The
  // later steps leave a similar margin: 597 frames are 9.95 s and 601 are just over 10 s, so
  // rounding in the clock does not decide the result.
  _game->StepFrames(298);
  EXPECT_EQ(Slices(), 0u);
  _game->StepFrames(2);
  EXPECT_EQ(Slices(), 1u) << "about 5 s after the first frame";
  EXPECT_EQ(Memory::stats().lastSliceBudgetNanoseconds, GetParam().budget);
  _game->StepFrames(297);
  EXPECT_EQ(Slices(), 1u);
  _game->StepFrames(4);
  EXPECT_EQ(Slices(), 2u) << "and every 5 s after it";
}

INSTANTIATE_TEST_SUITE_P(TimeScales, CollectionPace,
                         ::testing::Values(PaceCase{"Normal", 1.0f, 166666},
                                           PaceCase{"SlowMotion", 0.3f, 50000}, PaceCase{"Paused", 0.0f, 0}),
                         [](const auto& pace) { return std::string(pace.param.name); });

// The budget is worked out before the wait, not when the slice runs. The first slice therefore
// uses the 10 ms frame (0.01 × 1,000,000 × 4 = 40000), although the frames just before it took 40
// ms. Thirty such frames are 1.2 s, enough for one 1 s wait.
TEST_F(GarbageManagerTest, TheBudgetComesFromTheFrameBeforeTheWait) {
  GarbageManager& collector = Make(1.0f);
  collector.collectGarbageInFrames = 4.0f;
  _game->StepFrames(1, 0.01f);  // the loop starts after a 10 ms frame
  _game->StepFrames(30, 0.04f);
  ASSERT_EQ(Slices(), 1u);
  EXPECT_EQ(Memory::stats().lastSliceBudgetNanoseconds, 40000u) << "10 ms × 1,000,000 × 4";
  _game->StepFrames(30, 0.04f);
  ASSERT_EQ(Slices(), 2u);
  EXPECT_EQ(Memory::stats().lastSliceBudgetNanoseconds, 160000u) << "40 ms × 1,000,000 × 4";
}

// With paced collection on, a destroyed object stays pending past the end of the frame. Thirty
// frames are half of the 1 s delay, so it is still waiting; another 0.6 s takes the clock past the
// slice that releases it.
TEST_F(GarbageManagerTest, DestroyedObjectsWaitForTheNextSlice) {
  Make(1.0f);
  _game->StepFrames(1);
  GameObject& victim = GameObject::Create("Victim");
  Object::Destroy(victim);
  _game->StepFrames(30);
  EXPECT_EQ(Memory::pendingReleases(), 1u);
  _game->StepRealSeconds(0.6f);
  EXPECT_EQ(Memory::pendingReleases(), 0u);
  EXPECT_EQ(Memory::stats().releasedBySlices, 1u);
}

// With the switch off on the first frame the loop ends before its first wait. Twenty seconds would
// have held 40 delays of 0.5 s, and the victim is released at the end of a frame instead.
TEST_F(GarbageManagerTest, NoSliceEverRunsWhenDisabledOnTheFirstFrame) {
  Make(0.5f, false);
  _game->StepFrames(1);
  EXPECT_FALSE(Memory::pacedCollection()) << "the engine frees at the end of each frame again";
  Object::Destroy(GameObject::Create("Victim"));
  _game->StepRealSeconds(20.0f);
  EXPECT_EQ(Slices(), 0u);
  EXPECT_EQ(Memory::pendingReleases(), 0u);
  EXPECT_EQ(Memory::stats().releasedAtFrameEnd, 1u);
}

// The switch is cleared halfway through the 1 s wait. That wait still ends in a slice, after which
// the loop sees the switch and stops, so the count stays at 1 however long the game runs on.
TEST_F(GarbageManagerTest, ClearingTheSwitchStopsTheLoopAfterTheSliceAlreadyWaiting) {
  GarbageManager& collector = Make(1.0f);
  _game->StepFrames(1);
  _game->StepRealSeconds(0.5f);
  collector.allowGarbageCollection = false;
  _game->StepRealSeconds(1.0f);
  EXPECT_EQ(Slices(), 1u);
  EXPECT_FALSE(Memory::pacedCollection());
  _game->StepRealSeconds(5.0f);
  EXPECT_EQ(Slices(), 1u);
}

struct DelayCase {
  const char* name;
  float delay;
  int32_t milliseconds;
  bool warned;
};

void PrintTo(const DelayCase& c, std::ostream* os) {
  *os << c.name;
}

class CollectionWait : public GarbageManagerTest, public ::testing::WithParamInterface<DelayCase> {};

// The second call shows that a raised delay is stored back: it gives the same result without
// another warning, and the total stays at one.
TEST_P(CollectionWait, IsTheDelayInWholeMillisecondsAndNeverZero) {
  GarbageManager& collector = Make(GetParam().delay);
  EXPECT_EQ(collector.WaitMilliseconds(), GetParam().milliseconds);
  EXPECT_EQ(_game->log().Count(LogLevel::Warning), GetParam().warned ? 1 : 0) << _game->log().Dump();
  EXPECT_EQ(collector.WaitMilliseconds(), GetParam().milliseconds) << "raised once, for good";
  EXPECT_EQ(_game->log().Count(LogLevel::Warning), GetParam().warned ? 1 : 0);
}

// Fractions of a millisecond are dropped, so 1.5 ms becomes 1. Exactly 0.001 s is accepted without
// a warning. NaN needs its own case because it compares false with everything, so a plain "less
// than" test would let it through.
INSTANTIATE_TEST_SUITE_P(
    Delays, CollectionWait,
    ::testing::Values(DelayCase{"Default", 5.0f, 5000, false}, DelayCase{"OneAndAHalfMs", 0.0015f, 1, false},
                      DelayCase{"Shortest", 0.001f, 1, false}, DelayCase{"Zero", 0.0f, 1, true},
                      DelayCase{"Negative", -2.0f, 1, true},
                      DelayCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 1, true}),
    [](const auto& wait) { return std::string(wait.param.name); });

// At 1.25 ms frames a 1 ms wait is over by the next frame; a 1.5 ms one would take two.
TEST_F(GarbageManagerTest, ADelayOfOneAndAHalfMillisecondsWaitsOne) {
  Make(0.0015f);
  // This frame starts the loop; the 40 after it each outlast the 1 ms wait and bring one slice.
  _game->StepFrames(1, 0.00125f);
  _game->StepFrames(40, 0.00125f);
  EXPECT_EQ(Slices(), 40u);
}

// A zero delay would complete before the loop looked at it; raised, the loop hands back to the
// frame every time and the game goes on.
TEST_F(GarbageManagerTest, AZeroDelayStillHandsControlBackEveryFrame) {
  Make(0.0f);
  // The first frame starts the loop and the other ten bring one slice each. The frame count below
  // shows that the loop never held a frame up.
  _game->StepFrames(11);
  EXPECT_EQ(Slices(), 10u);
  EXPECT_EQ(Time::frameCount(), 11u);
  EXPECT_TRUE(_game->log().Contains(
      "GarbageManager on 'Collector': garbageCollectionDelay 0 is below 0.001 s; 0.001 s is used"))
      << _game->log().Dump();
}

// The component is destroyed in the middle of its second wait. One more frame lets the destruction
// take effect, after which paced collection is off and the pending slice does not run.
TEST_F(GarbageManagerTest, ALoopEndsWithItsComponent) {
  GarbageManager& collector = Make(1.0f);
  _game->StepFrames(1);
  _game->StepRealSeconds(1.5f);
  ASSERT_EQ(Slices(), 1u);
  Object::Destroy(collector);
  _game->StepFrames(1);
  EXPECT_FALSE(Memory::pacedCollection());
  _game->StepRealSeconds(5.0f);
  EXPECT_EQ(Slices(), 1u);
}

// Four loads of 0.5 s each add up to 2 s, so a loop surviving from the first load would have
// passed its 1 s wait and shown up as a slice. The last collector is already 0.5 s into its wait,
// so the next 5 s hold slices at 0.5, 1.5, 2.5, 3.5 and 4.5 s: five, and more if an old loop were
// alive.
TEST_F(GarbageManagerTest, AReloadedSceneLeavesNoLoopOfTheOldCollectorRunning) {
  for (int load = 0; load < 4; ++load) {
    ASSERT_TRUE(_game->LoadScene(0));
    _game->StepRealSeconds(0.5f);
  }
  const uint64_t before = Slices();
  EXPECT_EQ(before, 0u) << "each load starts the wait afresh";
  _game->StepRealSeconds(5.0f);
  EXPECT_EQ(Slices() - before, 5u) << "one loop, one slice a second";
}

}  // namespace
