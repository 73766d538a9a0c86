#pragma once
// An impact mark: a particle effect at the point where a bullet struck, turned to the struck
// surface, returned to its pool after its visibility time (game time).
#include "platform/effects.h"
#include "platform/engine.h"

class BulletImpactMarkHandler : public kb::Component {
  KB_COMPONENT(BulletImpactMarkHandler)

 public:
  // Euler degrees added to the mark's rotation; authored.
  kb::Vector3 rotationOffset;

  void Initialize(float xRot, float visibilityTime);
  bool idle() const { return _visibilityTimer == -1.0f; }

 protected:
  void Update() override;

 private:
  void Deactivate();

  float _visibilityTimer = -1.0f;
  kb::Ref<kb::ParticleSystem> _impactParticles;
};
