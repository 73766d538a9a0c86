/*
 * Reads taps, schedules shots and moves the gun by their recoil. Update counts down a pending shot
 * and then reads input, and both can lead to Fire. Fire launches the bullets, measures the height
 * above the platform and passes on to ApplyRecoil and FinishShotBookkeeping. Timed shots share
 * _firePendingDelay: the bookkeeping sets it for the rest of a burst, ReadInput for Auto. Start
 * finds the body that ApplyRecoil pushes, and FixedUpdate limits that body's motion on each
 * physics step.
 */
#include "gun/GunController.h"

#include <cmath>
#include <stdexcept>

#include "common/Debugger.h"
#include "common/Extensions.h"
#include "game/GameManager.h"
#include "gun/BulletSystem.h"
#include "platform/input.h"
#include "ui/HapticsManager.h"
#include "ui/UIManager.h"

using AddOns::Debugger;
using AddOns::Extensions;

kb::Ref<GunController> GunController::instance;
const int GunController::FireTrigger = kb::Animator::StringToHash("Fire");
long long GunController::s_shotsFired = 0;

KB_ENUM(FireType, {"Single", 0}, {"Burst", 1}, {"Auto", 2})

KB_REGISTER(GunController, s) {
  s.Field("fireType", &GunController::fireType);
  s.Field("firesPerBurst", &GunController::firesPerBurst);
  s.Field("fireCount", &GunController::fireCount);
  s.Field("fireRate", &GunController::fireRate);
  s.Field("firingPoint", &GunController::firingPoint);
  s.Field("gunTr", &GunController::gunTr);
  s.Field("torque", &GunController::torque);
  s.Field("backForce", &GunController::backForce);
  s.Field("maxUpSupport", &GunController::maxUpSupport);
  s.Field("maxY", &GunController::maxY);
  s.Field("maxForwardVelocity", &GunController::maxForwardVelocity);
  s.Field("maxBackwardVelocity", &GunController::maxBackwardVelocity);
  s.Field("maxVerticalVelocity", &GunController::maxVerticalVelocity);
  s.Field("gravitationalPull", &GunController::gravitationalPull);
  s.Field("gunMomentArm", &GunController::gunMomentArm);
  s.Field("backwardForceFactor", &GunController::backwardForceFactor);
  s.Field("camPosOffset", &GunController::camPosOffset);
  s.Field("fireVerticalForce", &GunController::fireVerticalForce);
  s.Field("angularVelocityRange", &GunController::angularVelocityRange);
  s.Field("pushSupportLayer", &GunController::pushSupportLayer);
  s.Field("stuckUpSupportLayer", &GunController::stuckUpSupportLayer);
  s.Operation("Fire", &GunController::Fire);
}

namespace {

constexpr int kGunLayer = 6;
constexpr float kRadToDeg = 57.29578f;

float Clamp(float x, float lo, float hi) {
  return x < lo ? lo : (x > hi ? hi : x);
}

}  // namespace

void GunController::Awake() {
  _mouseOverUI = false;
  _inputValidated = false;
  // Seconds between shots: a fireRate of 5 gives 0.2.
  _fireDelay = 1.0f / static_cast<float>(fireRate);
  instance = this;
  gameObject().SetLayer(kGunLayer);
  if (gunTr) gunTr->gameObject().SetLayer(kGunLayer);
}

void GunController::Start() {
  _fireAudioSource = GetComponent<kb::AudioSource>();
  _gunAnimator = GetComponent<kb::Animator>();
  _fireAudioSourceAvailable = static_cast<bool>(_fireAudioSource);
  if (!_fireAudioSourceAvailable)
    Debugger::LogStatus("There is No Firing Audio Source on " + gameObject().name() + " Gun");
  if (!_gunAnimator) Debugger::LogStatus("There is No Animator on " + gameObject().name() + " Gun");

  if (gunTr) {
    _gunRb = gunTr->GetComponent<kb::Rigidbody>();
    // FixedUpdate applies the gun's own pull, so the engine's gravity is turned off to keep the
    // two from adding up.
    if (_gunRb)
      _gunRb->SetUseGravity(false);
    else
      kb::Log::Warning("GunController on " + gameObject().name() + ": the gun body " + gunTr->name() +
                       " has no Rigidbody, so shots give no recoil");
  } else {
    kb::Log::Error("GunController on " + gameObject().name() + ": gunTr is not set");
  }
  if (GameManager::Instance) GameManager::Instance->InitializeGun(*this);
  gameObject().SetTag("Gun");
  if (gunTr) gunTr->gameObject().SetTag("Gun");
}

// Input and scheduled shots.
void GunController::Update() {
  if (fireCount == 0) return;
  // The count-down does not look at the finger, so an Auto shot that is already pending still
  // falls due after the finger is lifted.
  if (_firePendingDelay > 0.0f) {
    // One physics step per frame, whatever the frame's length: the count-down follows the
    // step, which slow motion shrinks.
    _firePendingDelay -= kb::Time::fixedDeltaTime();
    if (_firePendingDelay <= 0.0f) {
      // A burst whose next shot falls due while the gun may not fire is over; otherwise it would
      // keep ignoring taps after slow motion.
      if (!canFire && fireType == FireType::Burst) {
        _currentBurstCount = 0;
        _inputValidated = false;
      }
      Fire();
      // Auto goes on to read input, so a finger still down starts the next count-down in this same
      // frame.
      if (fireType != FireType::Auto) return;
    }
  }
  ReadInput();
}

void GunController::ReadInput() {
  if (!kb::Input::primaryButtonHeld()) return;
  // A burst under way takes no new input; its remaining shots come from the count-down in Update.
  if (_inputValidated && fireType == FireType::Burst) return;
  if (Extensions::IsDevelopmentMode()) {
    _mouseOverUI = kb::Input::IsPointerOverUI();
  } else {
    // On a device just one finger may fire; a second touch makes the input invalid.
    if (kb::Input::touchCount() != 1) {
      _mouseOverUI = true;
      _inputValidated = false;
      return;
    }
    _mouseOverUI = kb::Input::IsFingerOverUI(kb::Input::GetTouch(0).fingerId);
  }
  // Auto accepts a finger that is held, while Single and Burst need a fresh press, so holding does
  // not repeat them.
  _inputValidated =
      fireType == FireType::Auto ||
      ((fireType == FireType::Single || fireType == FireType::Burst) && kb::Input::primaryButtonPressed());
  if (_mouseOverUI) {
    _inputValidated = false;
    return;
  }
  if (!_inputValidated) return;
  if (fireType == FireType::Auto) {
    // Armed when no shot is pending. Setting it on every held frame would keep pushing the shot
    // back. The first Auto shot therefore comes one fire delay after the touch, not at once.
    if (_firePendingDelay <= 0.0f) _firePendingDelay = _fireDelay;
    return;
  }
  Fire();
}

void GunController::Fire() {
  if (!canFire) return;
  ++s_shotsFired;
  if (_fireAudioSourceAvailable && _fireAudioSource && UIManager::SoundAllowed) _fireAudioSource->Play();
  if (BulletSystem::instance) BulletSystem::instance->Fire();

  kb::RaycastHit hit;
  // The height has to be known before ApplyRecoil, which scales its forces by it. With no platform
  // below, a height of 1 is assumed.
  if (gunTr &&
      kb::Physics::Raycast(gunTr->position(), {0, -1, 0}, hit, kb::Physics::Infinity, pushSupportLayer))
    _heightFromPlatform = hit.distance;
  else
    _heightFromPlatform = 1.0f;

  fireCount -= 1;
  HapticsManager::PlayHaptics(HapticsType::Short, 35);
  if (_gunAnimator) _gunAnimator->SetTrigger(FireTrigger);
  ApplyRecoil();
  // After the last shot there is nothing to schedule, because Update stops at a fireCount of 0.
  if (fireCount != 0) FinishShotBookkeeping();
}

void GunController::ApplyRecoil() {
  if (!firingPoint || !gunTr) return;
  Recoil r;
  const kb::Vector3 f = firingPoint->forward();
  r.theta = std::atan2(f.y, f.z) * kRadToDeg;
  // Brings the angle into 0 to 360: 0 points along +z, 90 straight up, and straight down turns
  // from -90 into 270.
  if (r.theta < 0.0f) r.theta += 360.0f;
  r.spinAxis = r.theta >= 90.0f && r.theta < 270.0f ? kb::Vector3{0, 0, 1} : kb::Vector3{0, 0, -1};
  // A gun pointing towards +z is thrown backwards and has its recoil scaled by
  // backwardForceFactor; one pointing towards -z keeps the full force. Exactly 90 and 270 count as
  // the first case.
  r.forceFactor = r.theta > 90.0f && r.theta < 270.0f ? 1.0f : backwardForceFactor;
  r.heightFraction = maxY == 0.0f ? 0.0f : Clamp(_heightFromPlatform / maxY, 0.0f, 1.0f);
  // Support fades from full at the platform to nothing at maxY: with maxY 8, height 2 and
  // maxUpSupport 10, the fraction is 0.25 and the support 7.5.
  r.upSupport = maxUpSupport + (0.0f - maxUpSupport) * r.heightFraction;
  const kb::Vector3 g = gunTr->forward();
  const float b = backForce * r.forceFactor;
  r.force = kb::Vector3{-b * g.x, r.upSupport - b * g.y, -b * g.z};
  // Above maxY the recoil force may no longer push the gun up, though it may still push it down.
  if (_heightFromPlatform > maxY && r.force.y > 0.0f) r.force.y = 0.0f;
  // With a support surface close behind the firing point, the recoil force is reversed, because it
  // would otherwise press the gun into that surface.
  r.sign = kb::Physics::Raycast(firingPoint->position(), -f, 2.0f * gunMomentArm, stuckUpSupportLayer) ? -1.0f
                                                                                                       : 1.0f;
  // Falls from max at the platform to min at maxY: with max 6, min 2 and a fraction of 0.25 the
  // lift is 5.
  r.lift = fireVerticalForce.max + r.heightFraction * (fireVerticalForce.min - fireVerticalForce.max);
  // Stored before the body is checked, so the values are kept even when there is nothing to push.
  _lastRecoil = r;

  kb::Rigidbody* rb = _gunRb.Get();
  if (!rb) return;
  // A gun authored to hang still until play starts is let go by its first shot.
  if (rb->isKinematic()) rb->SetIsKinematic(false);
  // Earlier motion is wiped, so the kick does not depend on how fast the gun was falling or
  // turning.
  rb->SetAngularVelocity({0, 0, 0});
  rb->SetVelocity({0, 0, 0});
  rb->AddForce({0, r.lift, 0}, kb::ForceMode::Impulse);
  rb->AddForce(r.force * r.sign, kb::ForceMode::Force);
  rb->AddTorque(r.spinAxis * (r.sign * torque), kb::ForceMode::Impulse);
}

void GunController::FinishShotBookkeeping() {
  switch (fireType) {
    case FireType::Auto:
      return;
    case FireType::Burst:
      _currentBurstCount = static_cast<uint8_t>(_currentBurstCount + 1);
      // With firesPerBurst 3, the first and second shots each schedule another, and the third
      // resets the count and lets taps in again.
      if (_currentBurstCount < firesPerBurst) {
        _firePendingDelay = _fireDelay;
        return;
      }
      _currentBurstCount = 0;
      _inputValidated = false;
      return;
    case FireType::Single:
      _inputValidated = false;
      return;
  }
  // Reached when fireType holds a number outside the three modes; the shot itself has already been
  // fired by then.
  throw std::out_of_range("fireType: " + std::to_string(static_cast<int>(fireType)) + " is not a fire mode");
}

// Keeps the gun in the y-z plane, turning about x only, and applies its own gravity.
void GunController::FixedUpdate() {
  kb::Rigidbody* rb = _gunRb.Get();
  if (!rb) return;
  const kb::Vector3 w = rb->angularVelocity();
  rb->SetAngularVelocity({Clamp(w.x, angularVelocityRange.min, angularVelocityRange.max), 0, 0});
  const kb::Vector3 v = rb->velocity();
  // Backward and forward speeds have separate limits: with 3 backward and 8 forward, a z velocity
  // of -5 becomes -3 and 5 stays 5.
  rb->SetVelocity({0, Clamp(v.y, -maxVerticalVelocity, maxVerticalVelocity),
                   Clamp(v.z, -maxBackwardVelocity, maxForwardVelocity)});
  // Applied as an acceleration, so the pull does not depend on the gun's mass.
  rb->AddForce({0, -gravitationalPull, 0}, kb::ForceMode::Acceleration);
}
