#pragma once
// A muzzle flash: plays its particle effect and returns to its pool after visibilityTime
// seconds of game time.
#include <cstdint>

#include "platform/effects.h"
#include "platform/engine.h"

class MuzzleEffectHandler : public kb::Component {
  KB_COMPONENT(MuzzleEffectHandler)

 public:
  // Seconds the flash stays; set by the bullet system before each play.
  float visibilityTime = 0.0f;

  void Play();
  bool deactivated() const { return _deactivated; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Deactivate();

  float _deactivationTimer = 50.0f;
  bool _deactivated = false;
  kb::Ref<kb::ParticleSystem> _particles;
  uint64_t _playedInFrame = 0;
};
