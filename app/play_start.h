#pragma once
// Starting play from the command line (--start-at). With an interface, it is a tap on the start
// button, as a player would give it: at the first frame the button can be hit (nothing, such as
// the splash, covering it), pressed in that frame and released in the next, through the input
// queue and the interface's own hit test and click. Without one, the two calls the button
// makes.
#include <cstdint>
#include <optional>

#include "ui/StartButtonTap.h"

namespace kb::app {

// What the start button calls, called straight away when the level waits for its start (scenes
// without an interface; replays that recorded a start rather than a tap). True if play started.
bool StartPlayDirectly();

class PlayStarter {
 public:
  explicit PlayStarter(std::optional<long long> startAt) : _startAt(startAt), _tap(startAt.value_or(0)) {}

  // Before frame `frame` runs.
  void BeforeFrame(uint64_t frame);
  // After it ran: notes the frame in which the level went into play.
  void AfterFrame(uint64_t frame);
  std::optional<uint64_t> startFrame() const { return _startFrame; }

 private:
  std::optional<long long> _startAt;
  std::optional<uint64_t> _startFrame;
  StartButtonTap _tap;  // the start with an interface
  bool _done = false;   // started directly
};

}  // namespace kb::app
