#include "gun/MuzzleEffectHandler.h"

#include "gun/BulletSystem.h"

KB_REGISTER(MuzzleEffectHandler, s) {}

void MuzzleEffectHandler::Awake() {
  _deactivationTimer = 50.0f;
  _deactivated = false;
  _particles = GetComponent<kb::ParticleSystem>();
}

void MuzzleEffectHandler::Play() {
  if (_particles) _particles->Play();
  _deactivated = false;
  _deactivationTimer = visibilityTime;
  _playedInFrame = kb::Time::frameCount();
}

void MuzzleEffectHandler::Update() {
  // The frame of the shot itself does not count, whether this Update comes before or after the
  // gun's: a flash lasts from the frame after its shot.
  if (kb::Time::frameCount() == _playedInFrame) return;
  _deactivationTimer -= kb::Time::deltaTime();
  if (_deactivationTimer < 0.0f && !_deactivated) Deactivate();
}

void MuzzleEffectHandler::Deactivate() {
  _deactivated = true;
  if (BulletSystem::instance) BulletSystem::instance->SetPooledMuzzleEffect(*this);
}
