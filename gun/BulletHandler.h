#pragma once
// One bullet: launched with a velocity, it returns to its pool after its first collision or
// once it is too far from the gun. A bullet aimed at a visible target holds slow motion until
// then. It kills the enemy it strikes, pushes the struck limb and marks marked surfaces.
#include "platform/engine.h"
#include "platform/physics.h"

class BulletHandler : public kb::Component {
  KB_COMPONENT(BulletHandler)

 public:
  // Launches the bullet (already placed and active) with this velocity.
  void Initialize(kb::Vector3 velocityDir, bool hittingTarget);

  bool isFlying() const { return _isFlying; }
  bool isHittingTarget() const { return _isHittingTarget; }
  bool impactMark() const { return _impactMark; }
  float markXRot() const { return _markXRot; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const kb::Collision& collision) override;

 private:
  void HitCharacter(const kb::Collision& collision);
  void DeactivateBullet();

  bool _isFlying = false;
  bool _impactMark = false;
  bool _isHittingTarget = false;
  kb::Ref<kb::Rigidbody> _rb;
  float _markXRot = 0.0f;
};
