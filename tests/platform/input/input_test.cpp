// The input snapshot as components see it in Update, fed through the one queue.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

// What one Update saw.
struct Seen {
  int touchCount = 0;
  // Copies of the touches of that frame, so a test can still look at them after later frames have
  // replaced the snapshot.
  std::vector<Touch> touches;
  bool held = false, pressed = false, released = false;
  Vector2 pointer;
  bool pointerOverUI = false;
};

// Records what a component can read from Input during its own Update, one entry per call. The
// tests judge input by these entries, so they also cover the point in the frame at which a new
// snapshot becomes visible.
class InputProbe : public Component {
  KB_COMPONENT(InputProbe)

 public:
  std::vector<Seen> frames;
  // Pushed from inside Update: must not show before the next frame.
  bool pressDuringUpdate = false;

 protected:
  void Update() override {
    Seen s;
    s.touchCount = Input::touchCount();
    s.touches.assign(Input::touches().begin(), Input::touches().end());
    s.held = Input::primaryButtonHeld();
    s.pressed = Input::primaryButtonPressed();
    s.released = Input::primaryButtonReleased();
    s.pointer = Input::pointerPosition();
    s.pointerOverUI = Input::IsPointerOverUI();
    frames.push_back(s);
    if (pressDuringUpdate) {
      // Cleared before the push so that only one Update presses. The entry for this frame is
      // already stored, and the press should turn up in the next one.
      pressDuringUpdate = false;
      Input::PointerDown(0, {1, 1});
    }
  }
};

KB_REGISTER(InputProbe, s) {}

class InputTest : public ::testing::Test {
 protected:
  // The first frame gets the probe running, and its entry is then thrown away so that a test
  // starts with an empty record.
  void SetUp() override {
    probe = &GameObject::Create("Probe").AddComponent<InputProbe>();
    game.StepFrames(1);
    probe->frames.clear();
  }
  // The reference points into the probe's vector, and the next frame's push_back may move the
  // entries. Tests that need a result beyond one step copy it into a Seen.
  const Seen& Step() {
    game.StepFrames(1);
    return probe->frames.back();
  }

  HeadlessGame game;
  // Not owned: the probe belongs to the object created in SetUp and is used only while the game
  // runs.
  InputProbe* probe = nullptr;
};

TEST_F(InputTest, ATouchGoesThroughItsPhasesAndIsGoneTheFrameAfterItEnds) {
  Input::PointerDown(0, {100, 200});
  const Seen began = Step();
  ASSERT_EQ(began.touchCount, 1);
  EXPECT_EQ(began.touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(began.touches[0].fingerId, 0);
  EXPECT_TRUE(began.held && began.pressed && !began.released);
  EXPECT_EQ(began.pointer, Vector2(100, 200));

  const Seen still = Step();
  EXPECT_EQ(still.touches[0].phase, TouchPhase::Stationary);
  EXPECT_TRUE(still.held && !still.pressed);

  // Both moves land in one frame. The delta is measured from where the finger was in the last
  // frame: (130,180) - (100,200) = (30,-20).
  Input::PointerMove(0, {110, 190});
  Input::PointerMove(0, {130, 180});
  const Seen moved = Step();
  EXPECT_EQ(moved.touches[0].phase, TouchPhase::Moved);
  EXPECT_EQ(moved.touches[0].deltaPosition, Vector2(30, -20)) << "moves within one frame add up";
  EXPECT_EQ(moved.pointer, Vector2(130, 180));

  // The finger lifts at a place no move reported, so the pointer has to take its position from the
  // release itself.
  Input::PointerUp(0, {140, 180});
  const Seen ended = Step();
  ASSERT_EQ(ended.touchCount, 1) << "an ended touch is listed in the frame it ends";
  EXPECT_EQ(ended.touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(!ended.held && ended.released);
  EXPECT_EQ(ended.pointer, Vector2(140, 180));

  const Seen after = Step();
  EXPECT_EQ(after.touchCount, 0);
  EXPECT_FALSE(after.held || after.pressed || after.released);
  EXPECT_EQ(after.pointer, Vector2(140, 180)) << "the pointer stays where it was let go";
}

// Events that arrive faster than frames are spread over frames, so no press is lost.
TEST_F(InputTest, APressAndReleaseInOneFrameAreSeenInTwo) {
  // The three events need three frames: the press, the release, then the second press at (6,6).
  // After that the queue is empty.
  Input::PointerDown(0, {5, 5});
  Input::PointerUp(0, {5, 5});
  Input::PointerDown(0, {6, 6});
  EXPECT_TRUE(Step().pressed);
  EXPECT_TRUE(Step().released);
  const Seen again = Step();
  EXPECT_TRUE(again.pressed);
  EXPECT_EQ(again.pointer, Vector2(6, 6));
  EXPECT_EQ(Input::pendingEventCount(), 0);
}

TEST_F(InputTest, UpdateSeesTheSnapshotOfItsFrameNotEventsPushedDuringIt) {
  // The first step records no touch and pushes the press after recording; the second step sees it.
  probe->pressDuringUpdate = true;
  EXPECT_EQ(Step().touchCount, 0);
  EXPECT_EQ(Input::touchCount(), 0) << "still the snapshot of this frame after Update";
  EXPECT_EQ(Step().touchCount, 1);
}

TEST_F(InputTest, ThePrimaryPointerIsTheEarliestTouchStillDown) {
  Input::PointerDown(1, {10, 10});
  Step();
  Input::PointerDown(2, {20, 20});
  const Seen two = Step();
  ASSERT_EQ(two.touchCount, 2);
  EXPECT_EQ(two.touches[1].phase, TouchPhase::Began);
  EXPECT_FALSE(two.pressed) << "the pointer was already held";
  EXPECT_EQ(two.pointer, Vector2(10, 10));

  // The lifted finger is still listed for this frame, so the count stays at 2 and drops to 1 in
  // the next. The pointer passes to finger 2 while the button stays held, with neither a release
  // nor a press reported.
  Input::PointerUp(1, {10, 10});
  const Seen oneLifted = Step();
  EXPECT_EQ(oneLifted.touchCount, 2);
  EXPECT_TRUE(oneLifted.held && !oneLifted.released && !oneLifted.pressed);
  EXPECT_EQ(oneLifted.pointer, Vector2(20, 20));
  EXPECT_EQ(Step().touchCount, 1);
}

TEST_F(InputTest, TheMouseHoversWithoutTouching) {
  // A move for a pointer that is not down changes the pointer position but creates no touch.
  Input::PointerMove(0, {300, 400});
  const Seen hover = Step();
  EXPECT_EQ(hover.touchCount, 0);
  EXPECT_FALSE(hover.held);
  EXPECT_EQ(hover.pointer, Vector2(300, 400));
}

TEST_F(InputTest, OverTheInterfaceIsAnsweredByTheRegisteredHitTest) {
  Input::PointerDown(0, {50, 50});
  Input::PointerDown(3, {500, 500});
  EXPECT_FALSE(Step().pointerOverUI) << "without a hit test nothing is over the interface";
  EXPECT_FALSE(Input::IsFingerOverUI(0));

  // A button in the bottom-left corner.
  Input::SetUIHitTest([](Vector2 p) { return p.x < 100 && p.y < 100; });
  // No new event is needed: touches already down are tested again in this frame. Finger 0 at
  // (50,50) is inside the corner, finger 3 at (500,500) is not.
  const Seen withButton = Step();
  EXPECT_TRUE(withButton.pointerOverUI);
  EXPECT_TRUE(Input::IsFingerOverUI(0));
  EXPECT_FALSE(Input::IsFingerOverUI(3));
  EXPECT_FALSE(Input::IsFingerOverUI(7)) << "a finger that is not down is over nothing";

  Input::PointerMove(0, {150, 50});
  const Seen slidOff = Step();
  EXPECT_FALSE(slidOff.pointerOverUI);
  EXPECT_FALSE(slidOff.touches[0].overUI);
  // beganOverUI keeps the answer from the frame of the press, while overUI follows the finger.
  EXPECT_FALSE(slidOff.touches[0].beganOverUI) << "it went down before the hit test existed";

  Input::PointerDown(4, {10, 10});
  const Seen fresh = Step();
  // Fingers 0 and 3 are still down, so the new finger is the third entry, at index 2.
  ASSERT_EQ(fresh.touchCount, 3);
  EXPECT_TRUE(fresh.touches[2].beganOverUI);
}

TEST_F(InputTest, KeysArePressedOnceHeldAndReleased) {
  // As with touches, a press and a release queued together take two frames, so the press is not
  // lost.
  Input::KeyDown(KeyCode::F3);
  Input::KeyUp(KeyCode::F3);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::F3));
  EXPECT_TRUE(Input::GetKey(KeyCode::F3));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::F3)) << "the release waited for the next frame";
  EXPECT_FALSE(Input::GetKey(KeyCode::F3));
  Input::KeyDown(KeyCode::Escape);
  Input::KeyDown(KeyCode::Escape);  // key repeat
  // Two steps leave room for the second KeyDown to show up as a press of its own, if a repeat were
  // counted as one.
  Step();
  Step();
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "a repeat is no new press";
  EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(9999))) << "an unknown code is never held";
}

TEST_F(InputTest, CancellingEndsEveryTouchAndReleasesEveryKey) {
  Input::PointerDown(0, {1, 2});
  Input::KeyDown(KeyCode::Space);
  Step();
  // Cancelling takes effect in the next frame: the touch is listed once more as Canceled, the
  // button and the key report a release, and the frame after that lists nothing.
  Input::CancelAll();
  const Seen cancelled = Step();
  ASSERT_EQ(cancelled.touchCount, 1);
  EXPECT_EQ(cancelled.touches[0].phase, TouchPhase::Canceled);
  EXPECT_TRUE(cancelled.released);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_EQ(Step().touchCount, 0);
}

// A plain TEST without the fixture, so no HeadlessGame is alive here. The first check stops the
// test if an engine is still current, since the rest would then prove nothing.
TEST(InputWithoutEngine, FeedingIsIgnoredAndReadingAnswersNothing) {
  ASSERT_EQ(Engine::CurrentOrNull(), nullptr);
  Input::PointerDown(0, {1, 1});
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::primaryButtonHeld());
  // With no touch to return, GetTouch still answers with finger id 0, which looks like a real
  // finger. FindTouch is the call that tells the two apart, by returning null.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::FindTouch(0), nullptr);
}

}  // namespace
}  // namespace kb::test
