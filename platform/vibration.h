#pragma once
// One-shot vibration of the device: a duration in milliseconds, an amplitude (-1: the device's
// own strength, else 1..255) and whether a running vibration is cancelled first.
//
// This machine has no vibrator: every request is recorded, in order, with the engine clocks at
// which it came, and handed to the listener the window sets (it shakes the view for about that
// long). Headless, the record is all there is. Requests of no duration do nothing, as on a
// device, but are recorded too.
#include <cstdint>
#include <functional>
#include <vector>

namespace kb {

struct VibrationRequest {
  int64_t milliseconds = 0;
  int32_t amplitude = -1;
  bool cancel = false;
  double gameTime = 0;  // Time::time() when asked
  double realTime = 0;  // Time::realtimeSinceStartup() when asked
};

class Vibration {
 public:
  Vibration() = delete;
  static void Vibrate(int64_t milliseconds, int32_t amplitude = -1, bool cancel = false);

  // The requests to this engine since it started (or since ClearRequests), oldest first; at
  // most the latest 1,024 (the oldest half goes when the record is full).
  static const std::vector<VibrationRequest>& Requests();
  static void ClearRequests();

  // Called with each request that has a duration (the window's view shake).
  using Listener = std::function<void(const VibrationRequest&)>;
  static void SetListener(Listener listener);
};

}  // namespace kb
