#pragma once
// The vibration front-end: game moments ask for short or medium vibrations.
//
// So far: the entry point the gun and the props call, which records each request so that what
// was asked for can be checked. The cooldown, the player's setting and the vibration itself are
// built on top of this by the haptics code.
#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "ui/HapticsType.h"

class HapticsManager : public kb::Component {
  KB_COMPONENT(HapticsManager)

 public:
  struct Request {
    HapticsType type;
    int64_t intensity;
  };

  static void PlayHaptics(HapticsType hapticsType, int64_t intensity);
  // Every request since start-up, in order.
  static const std::vector<Request>& Requests();
  static void ClearRequests();
};
