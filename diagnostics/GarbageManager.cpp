#include "diagnostics/GarbageManager.h"

#include <limits>
#include <string>

#include "common/NumberText.h"
#include "platform/memory.h"

namespace Brintle::Core {

KB_REGISTER(GarbageManager, s) {
  s.Field("allowGarbageCollection", &GarbageManager::allowGarbageCollection);
  s.Field("garbageCollectionDelay", &GarbageManager::garbageCollectionDelay);
  s.Field("collectGarbageInFrames", &GarbageManager::collectGarbageInFrames);
}

uint64_t GarbageManager::SliceBudgetNanoseconds(float frameSeconds) const {
  // In single precision like the settings, so 10 ms over 4 frames is 40,000 ns, not 39,999.
  const float nanoseconds = frameSeconds * 1000000.0f * collectGarbageInFrames;
  // A negative or broken setting asks for nothing; a slice still frees one object.
  if (!(nanoseconds > 0.0f)) return 0;
  constexpr float kLongest = 1.8e19f;  // just below 2^64
  if (nanoseconds >= kLongest) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(nanoseconds);
}

int32_t GarbageManager::WaitMilliseconds() {
  if (!(garbageCollectionDelay >= kShortestDelay)) {
    kb::Log::Warning("GarbageManager on '" + name() + "': garbageCollectionDelay " +
                     AddOns::ToText(garbageCollectionDelay) + " is below 0.001 s; 0.001 s is used");
    garbageCollectionDelay = kShortestDelay;
  }
  return static_cast<int32_t>(garbageCollectionDelay * MILLI_SECONDS_IN_A_SECOND);
}

void GarbageManager::Start() {
  StartCoroutine(CollectGarbage());
}

kb::Routine GarbageManager::CollectGarbage() {
  co_await CollectGarbageInMultipleFrames();
}

kb::Routine GarbageManager::CollectGarbageInMultipleFrames() {
  // Held while the loop runs (the routine's frame goes with the component).
  const kb::PacedCollection pacing = kb::PacedCollection::Begin();
  while (allowGarbageCollection) {
    const uint64_t framesIntoNanoSeconds = SliceBudgetNanoseconds(kb::Time::deltaTime());
    const int32_t waitMs = WaitMilliseconds();
    co_await kb::RealSeconds{static_cast<float>(waitMs) / MILLI_SECONDS_IN_A_SECOND};
    kb::Memory::CollectIncremental(framesIntoNanoSeconds);
  }
}

}  // namespace Brintle::Core
