#pragma once
// How long the gun stays within half a metre of one spot while taps are made: a gun pinned in
// debris or against a wall, shot after shot with nowhere to go. Watched after every frame of
// play; the longest stay is the figure the tools report.
#include "platform/engine/math.h"

namespace kb::app {

class StillnessWatch {
 public:
  static constexpr float kRadius = 0.5f;  // metres from the spot where a stay began

  // After a frame in play: where the gun is, the game time, and the taps made so far.
  void Observe(Vector3 gunPosition, double gameSeconds, int taps);
  // A new attempt: the stay in progress ends; the longest is kept.
  void Break() { _hasSpot = false; }

  // Game seconds from the first to the last tap made in one stay.
  double longest() const { return _longest; }
  double current() const { return _current; }

 private:
  bool _hasSpot = false;
  Vector3 _spot;
  int _tapsAtSpot = 0;
  bool _tapped = false;
  double _firstTapAt = 0, _current = 0, _longest = 0;
};

}  // namespace kb::app
