#include "app/frame_pacer.h"

#include <algorithm>

namespace kb::app {

double FramePacer::BeginFrame(double now) {
  const double real = _frameBegan ? std::clamp(now - *_frameBegan, 0.0, kLongestFrame) : 0.0;
  _frameBegan = now;
  return real;
}

double FramePacer::Deadline(double now, int targetFrameRate) {
  if (targetFrameRate <= 0) {
    _deadline.reset();
    return now;
  }
  const double slot = 1.0 / targetFrameRate;
  if (!_deadline) {
    // The first frame paced is shown as soon as it is ready; the slots count from it.
    _deadline = now;
    return now;
  }
  double due = *_deadline + slot;
  // More than a slot behind: a stall, not a frame that ran a little long.
  if (now > due + slot) due = now;
  _deadline = due;
  return std::max(due, now);
}

bool FramePacer::Due(double now, int targetFrameRate) {
  if (targetFrameRate > 0 && _deadline && now + kEarlyTolerance < *_deadline + 1.0 / targetFrameRate)
    return false;
  Deadline(now, targetFrameRate);
  return true;
}

}  // namespace kb::app
