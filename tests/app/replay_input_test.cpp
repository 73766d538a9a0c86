// The input of a run: the recorder hears every event that goes into the queue, with the frame it
// was fed before, and a replay fed from the recording gives the game the same snapshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/replay/input_feed.h"
#include "app/replay/recorder.h"
#include "platform/input.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace kb::app {
namespace {

using Kind = InputEvent::Kind;

// What the game sees of the input after a frame.
std::string Snapshot() {
  // Everything goes into one string, so snapshots compare with == and a mismatch prints readably.
  // The order of the touches counts as well.
  std::string s = "held=" + std::to_string(Input::primaryButtonHeld()) +
                  " pressed=" + std::to_string(Input::primaryButtonPressed()) +
                  " f3=" + std::to_string(Input::GetKey(KeyCode::F3));
  for (const Touch& t : Input::touches())
    s += " [" + std::to_string(t.fingerId) + " " + std::to_string(t.position.x) + "," +
         std::to_string(t.position.y) + " phase " + std::to_string(static_cast<int>(t.phase)) + "]";
  return s;
}

TEST(ReplayInput, EveryQueuedEventIsRecordedAndFeedsBackToTheSameSnapshots) {
  test::TempDir files;
  std::vector<std::string> seen;
  Replay recorded;
  {
    // The inner block destroys the first game and its recorder before the second game is built, so
    // the two never exist side by side.
    test::HeadlessGame game;
    RunRecorder recorder("headless", files / "run.json");
    recorder.Begin(game.dataDir(), 1, "", test::HeadlessGame::kFrameSeconds);
    recorder.Watch(game.engine());
    // The recorder is told after the step, and the snapshot is taken last. seen[i] therefore
    // belongs to frame i + 1.
    auto frame = [&] {
      game.StepFrames(1);
      recorder.AfterFrame(game.engine());
      seen.push_back(Snapshot());
    };
    // Two frames without input, so the first press is fed before frame 3 and a count that is off
    // by one shows.
    frame();
    frame();
    Input::PointerDown(0, {100.5f, 200.25f});
    frame();
    Input::PointerMove(0, {110, 210});
    Input::PointerDown(3, {900, 50});  // a second finger
    Input::KeyDown(KeyCode::F3);
    frame();
    Input::PointerUp(0, {110, 210});
    Input::PointerUp(3, {900, 50});
    Input::KeyUp(KeyCode::F3);
    frame();
    // A press and a cancel before the same frame: their order within frame 6 must survive
    // recording too.
    Input::PointerDown(0, {5, 5});
    Input::CancelAll();
    frame();
    // An idle frame after the last event, so the length of the run is 7 and not the 6 of that
    // event.
    frame();
    ASSERT_EQ(recorder.Finish(), "");
    recorded = recorder.replay();
  }
  const std::vector<InputEvent> expected = {
      {3, Kind::Down, 0, 100.5f, 200.25f},
      {4, Kind::Move, 0, 110, 210},
      {4, Kind::Down, 3, 900, 50},
      {4, Kind::KeyDown, 0, 0, 0, static_cast<int>(KeyCode::F3)},
      {5, Kind::Up, 0, 110, 210},
      {5, Kind::Up, 3, 900, 50},
      {5, Kind::KeyUp, 0, 0, 0, static_cast<int>(KeyCode::F3)},
      {6, Kind::Down, 0, 5, 5},
      {6, Kind::Cancel},
  };
  EXPECT_EQ(recorded.input, expected);
  EXPECT_EQ(recorded.frames, 7u);

  test::HeadlessGame again;
  std::vector<std::string> replayed;
  size_t next = 0;
  for (uint64_t frame = 1; frame <= recorded.frames; ++frame) {
    // Events go in before the step of their frame, as when recorded. The index only moves forward,
    // which relies on the list being in frame order.
    for (; next < recorded.input.size() && recorded.input[next].frame == frame; ++next)
      FeedInput(recorded.input[next]);
    again.StepFrames(1);
    replayed.push_back(Snapshot());
  }
  EXPECT_EQ(replayed, seen);
  // seen[2] is frame 3, where the first finger goes down. Without this check, two equal lists of
  // idle snapshots would pass.
  EXPECT_NE(seen[2].find("pressed=1"), std::string::npos) << seen[2] << ": the recording must hold a press";
}

}  // namespace
}  // namespace kb::app
