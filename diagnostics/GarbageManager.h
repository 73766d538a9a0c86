#pragma once
// Paces the release of destroyed objects. While its collection loop runs, the engine stops
// freeing destroyed objects at the end of every frame (platform/memory.h); instead, every
// `garbageCollectionDelay` seconds of real time the loop runs one collection slice whose budget
// is a share of a frame, so freeing never lands as one long frame.
//
// The loop starts on the first frame and ends when it finds `allowGarbageCollection` false at
// the top of a pass, or with the component (a scene reload never leaves a loop behind). It runs
// in the engine's frame loop on the main thread; its wait is a real-time timer, so neither the
// frame rate nor the time scale moves the slices.
#include <cstdint>

#include "platform/engine.h"

namespace Brintle::Core {

class GarbageManager : public kb::Component {
  KB_COMPONENT(GarbageManager)

 public:
  static constexpr int32_t MILLI_SECONDS_IN_A_SECOND = 1000;
  static constexpr int32_t NANO_SECONDS_IN_A_MILLI_SECOND = 1000000;
  // Shortest wait between slices: a shorter one would be over before the loop handed back.
  static constexpr float kShortestDelay = 0.001f;

  bool allowGarbageCollection = true;
  float garbageCollectionDelay = 5.0f;  // real seconds between two slices
  float collectGarbageInFrames = 10.0f;

  // The budget of one slice after a frame of `frameSeconds`: the frame's length in seconds
  // × 1,000,000 × collectGarbageInFrames, as nanoseconds (about 0.17 ms at 60 frames per second).
  uint64_t SliceBudgetNanoseconds(float frameSeconds) const;
  // The wait between slices in whole milliseconds (truncated). A delay below the shortest is
  // raised to it, with a warning.
  int32_t WaitMilliseconds();

 protected:
  void Start() override;

 private:
  kb::Routine CollectGarbage();
  kb::Routine CollectGarbageInMultipleFrames();
};

}  // namespace Brintle::Core
