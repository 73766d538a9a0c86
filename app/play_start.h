#pragma once
// Starting play from the command line (--start-at F): a tap on the pre-play menu's start
// button, hit-tested and through its click binding, at the first frame from F on at which the
// button can be hit (the splash, a panel or a hidden menu hold it back). A scene without a start
// button gets the two calls the button makes instead, once its level waits and has its gun.
#include <optional>

#include "ui/StartButtonTap.h"

namespace kb::app {

class PlayStart {
 public:
  explicit PlayStart(long long fromFrame) : _fromFrame(fromFrame), _tap(fromFrame) {}
  // Before each frame runs (frames count from 1).
  void BeforeFrame(long long frame);
  // After it: notes the frame in which play started.
  void AfterFrame(long long frame);
  std::optional<long long> startFrame() const { return _startFrame; }

 private:
  long long _fromFrame;
  StartButtonTap _tap;
  std::optional<long long> _startFrame;
};

}  // namespace kb::app
