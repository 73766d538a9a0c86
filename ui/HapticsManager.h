#pragma once
// The vibration front-end: every shot asks for a short vibration, every breaking prop for a
// medium one. It honours the player's setting and lets at most one short vibration start in
// any window of continuesHapticsDelay seconds of game time; requests inside the window (of any
// kind) are dropped, not queued, and only short ones open a window.
//
// One instance lives for the whole run: the first one made is kept across scene loads, and the
// copies later loads make remove themselves at their creation.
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

  float continuesHapticsDelay = 0.2f;

  // The only entry point. Off (the player's setting) means silent; a kind outside the
  // enumeration throws std::out_of_range naming it.
  static void PlayHaptics(HapticsType hapticsType, int64_t intensity);
  // The requests since start-up (or since ClearRequests), in order, whether they vibrated or
  // not; at most the latest 1,024.
  static const std::vector<Request>& Requests();
  static void ClearRequests();

  // The instance of the run, if any.
  static HapticsManager* Instance() { return inst.Get(); }
  bool hapticsDelayed() const { return _hapticsDelayed; }

 protected:
  void Awake() override;

 private:
  void DelayHaptics();
  void DoHaptics_Short(int64_t intensity);
  void DoHaptics_Medium();
  void DoHaptics_Heavy();

  static kb::Ref<HapticsManager> inst;
  bool _hapticsDelayed = true;
};
