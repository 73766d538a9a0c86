// The diagnostics of the shipped scene: overlays hidden until F3, the paced collector running.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/FPSDisplay.h"
#include "diagnostics/MemoryProfilerDisplay.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/ui.h"
#include "support/headless_game.h"

using namespace kb;

namespace {

// Each test begins with scene 0 freshly loaded by `SetUp`. A failed load is a fatal failure there,
// so the test body is then skipped instead of running against no scene.
class ShippedDiagnostics : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_game.LoadScene(0)); }

  static GameObject* Overlay() {
    // Only root objects are searched, and the overlay has to be found by name while it is still
    // hidden.
    for (GameObject* o : Engine::Current().activeScene().rootObjects())
      if (o->name() == "Diagnostics Overlay") return o;
    return nullptr;
  }
  // Press and release each get a frame of their own, so the game sees the key go down once, and a
  // second call counts as a new press.
  void PressF3() {
    Input::KeyDown(KeyCode::F3);
    _game.StepFrames(1);
    Input::KeyUp(KeyCode::F3);
    _game.StepFrames(1);
  }

  test::HeadlessGame _game;
};

TEST_F(ShippedDiagnostics, F3ShowsAndHidesBothOverlays) {
  GameObject* overlay = Overlay();
  ASSERT_NE(overlay, nullptr);
  _game.StepFrames(30);
  EXPECT_FALSE(overlay->activeInHierarchy()) << "hidden by default";
  // The overlay is still inactive here, so `true` is needed to include components on inactive
  // objects.
  auto* fps = overlay->GetComponentInChildren<FPSDisplay>(true);
  auto* memory = overlay->GetComponentInChildren<MemoryProfilerDisplay>(true);
  ASSERT_NE(fps, nullptr);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(fps->PlayTime, 0.0f) << "a hidden overlay does not run";

  PressF3();
  EXPECT_TRUE(overlay->activeInHierarchy());
  // One frame at 60 FPS lasts 16.7 ms, shown as 17. The 0.6 s since F3 is enough for a first text
  // but short of one second, so the play time still reads 00:00.
  _game.StepSeconds(0.6f);
  ASSERT_TRUE(fps->uguiText);
  ASSERT_TRUE(fps->PlayTimeText);
  EXPECT_EQ(fps->uguiText->text.rfind("FPS: 60 (17 ms)\nAvg FPS: 0", 0), 0u) << fps->uguiText->text;
  EXPECT_EQ(fps->PlayTimeText->text, "Play Time: 00:00");
  ASSERT_TRUE(memory->myText);
  EXPECT_EQ(memory->myText->text.rfind("Allocated: ", 0), 0u) << memory->myText->text;

  PressF3();
  EXPECT_FALSE(overlay->activeInHierarchy());
  EXPECT_EQ(_game.log().Count(LogLevel::Error), 0) << _game.log().Dump();
}

TEST_F(ShippedDiagnostics, TheCollectorPacesReleasesAcrossReloadsWithOneLoop) {
  _game.StepFrames(1);
  EXPECT_TRUE(Memory::pacedCollection());
  for (int load = 0; load < 3; ++load) {
    ASSERT_TRUE(_game.LoadScene(0));
    _game.StepRealSeconds(1.0f);
  }
  // Counting from here leaves out the slices made during the reloads. One loop makes 10 / 5 = 2
  // more; if each of the four loads had left a loop running, there would be about 8.
  const uint64_t before = Memory::stats().slices;
  _game.StepRealSeconds(10.0f);
  EXPECT_EQ(Memory::stats().slices - before, 2u) << "one loop, a slice every 5 s";
  EXPECT_LE(Memory::stats().lastSliceBudgetNanoseconds, 170000u);
}

}  // namespace
