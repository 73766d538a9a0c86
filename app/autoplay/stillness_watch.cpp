/*
 * Times a stay from tap to tap, so waiting near a spot without tapping adds nothing.
 */
#include "app/autoplay/stillness_watch.h"

#include <algorithm>

namespace kb::app {

void StillnessWatch::Observe(Vector3 gunPosition, double gameSeconds, int taps) {
  if (!_hasSpot || (gunPosition - _spot).magnitude() > kRadius) {
    _hasSpot = true;
    _spot = gunPosition;
    _tapsAtSpot = taps;
    _tapped = false;
    _current = 0;
    return;
  }
  if (taps == _tapsAtSpot) return;
  _tapsAtSpot = taps;
  if (!_tapped) {
    _tapped = true;
    _firstTapAt = gameSeconds;
  }
  // Taps at 10 s and 14 s give 4; a lone tap gives 0.
  _current = gameSeconds - _firstTapAt;
  _longest = std::max(_longest, _current);
}

}  // namespace kb::app
