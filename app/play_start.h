#pragma once
// Starting play from the command line (--start-at). With an interface, it is a tap on the start
// button, as a player would give it: at the first frame the button can be hit (nothing, such as
// the splash, covering it), pressed in that frame and released in the next, through the input
// queue and the interface's own hit test and click. Without one, the two calls the button
// makes.
#include <cstdint>
#include <optional>

#include "platform/engine/math.h"

namespace kb::app {

class PlayStarter {
 public:
  explicit PlayStarter(std::optional<long long> startAt) : _startAt(startAt) {}

  // Before frame `frame` runs.
  void BeforeFrame(uint64_t frame);
  // After it ran: notes the frame in which the level went into play.
  void AfterFrame(uint64_t frame);
  std::optional<uint64_t> startFrame() const { return _startFrame; }

  // The finger of the start tap, apart from the tap script's.
  static constexpr int kFingerId = 7;

 private:
  std::optional<long long> _startAt;
  std::optional<uint64_t> _startFrame;
  bool _pressed = false;  // the start button is held, to be released before the next frame
  Vector2 _pressedAt;
  bool _done = false;
};

}  // namespace kb::app
