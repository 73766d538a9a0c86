/*
 * Plays one impact effect and counts down to its return to the pool. Initialize sets the timer
 * that Update runs down, and a timer of -1 means idle.
 */
#include "gun/BulletImpactMarkHandler.h"

#include "gun/BulletSystem.h"

KB_REGISTER(BulletImpactMarkHandler, s) {
  s.Field("rotationOffset", &BulletImpactMarkHandler::rotationOffset);
}

void BulletImpactMarkHandler::Initialize(float xRot, float visibilityTime) {
  // Looked up on first use and kept, so a reused mark skips the search.
  if (!_impactParticles) _impactParticles = GetComponent<kb::ParticleSystem>();
  _visibilityTimer = visibilityTime;
  transform().SetLocalEulerAngles(rotationOffset + kb::Vector3{xRot, 0, 0});
  if (_impactParticles) _impactParticles->Play();
}

void BulletImpactMarkHandler::Update() {
  if (_visibilityTimer == -1.0f) return;
  _visibilityTimer -= kb::Time::deltaTime();
  if (_visibilityTimer < 0.0f) {
    Deactivate();
    _visibilityTimer = -1.0f;
  }
}

void BulletImpactMarkHandler::Deactivate() {
  if (BulletSystem::instance) BulletSystem::instance->SetPooledBulletImpactMark(*this);
}
