#pragma once
// The pace of a presenter that shows frames in real time (the window, the web page): how many
// real seconds each frame covers, and when each finished frame is due on the screen.
//
// Frames are due at fixed deadlines, one slot (1 / target frame rate) after the one before, so
// the time a frame spends being shown (a swap that does not wait for the display, a driver's
// own work) is not added on top of the slot: it comes out of the next wait. A frame that ends
// late is shown at once and the next one is due a slot after the missed deadline, so the rate
// holds on average; one that ends more than a slot late (a stall: a debugger stop, a dragged
// window, a slow load) starts the count afresh from now, so no burst of frames chases it.
//
// Where the display's vsync makes the swap wait, the fixed deadlines only bound the rate from
// above (a 144 Hz screen still runs the game at its target); the swap lines each frame up with
// the display.
//
// A browser calls the page's frames itself (its animation frames, at the display's rate) and
// cannot be made to wait: there the pacer says whether a frame that came is due on the same grid
// of deadlines. One that comes early is skipped, so a 120 Hz screen shows every other one and a
// 144 Hz screen still averages the target rate.
//
// Times are seconds on any steady clock the caller chooses; the pacer never reads a clock
// itself, so its rules can be checked against a made-up one.
#include <optional>

namespace kb::app {

class FramePacer {
 public:
  // A frame that took longer than this counts as this long: the game does not leap after a
  // stall.
  static constexpr double kLongestFrame = 0.25;

  // A frame begins at `now`: the real seconds since the previous frame began (0 for the first),
  // at most kLongestFrame.
  double BeginFrame(double now);

  // The frame's work is done at `now`: the moment it is due on the screen (now, when it is
  // late or the rate is not kept). `targetFrameRate` <= 0 keeps no rate: every frame is due at
  // once, and the next rate kept starts afresh.
  double Deadline(double now, int targetFrameRate);

  // A frame is offered at `now` by a caller that cannot wait (a browser's animation frame):
  // true when it is due and takes its slot, false when it comes early and is skipped. Within
  // kEarlyTolerance of its slot it is due: the display's own beat wobbles a little.
  bool Due(double now, int targetFrameRate);
  static constexpr double kEarlyTolerance = 0.002;

 private:
  std::optional<double> _frameBegan;
  std::optional<double> _deadline;  // of the frame shown last
};

}  // namespace kb::app
