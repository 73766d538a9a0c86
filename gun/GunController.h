#pragma once
// The player's gun: taps become shots by the fire mode, and the recoil of every shot moves the
// gun along the course. Every physics step keeps the gun in the vertical y-z plane, turning only
// about the world x axis, and pulls it down with its own gravity.
//
// The gun's own object carries this component, the bullet system, the firing sound and the
// animation controller; the body `gunTr` below it carries the rigid body and moves.
#include <cstdint>

#include "common/MinMax.h"
#include "gun/FireType.h"
#include "platform/animation.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/physics.h"

class GunController : public kb::Component {
  KB_COMPONENT(GunController)

 public:
  // ---- authored ----
  FireType fireType = FireType::Single;
  uint8_t firesPerBurst = 0;
  // Shots left; at 0 the gun ignores input and scheduled shots. Below 0: no limit.
  int fireCount = 0;
  int fireRate = 0;  // shots per second in Burst and Auto
  kb::Ref<kb::Transform> firingPoint;
  // The gun body: it carries the rigid body, the camera follows it, and its height and
  // position measure the drop and the progress. Its forward is the barrel axis.
  kb::Ref<kb::Transform> gunTr;
  float torque = 120.0f;
  float backForce = 600.0f;
  float maxUpSupport = 30.0f;
  float maxY = 10.0f;
  float maxForwardVelocity = 0.0f;
  float maxBackwardVelocity = 0.0f;
  float maxVerticalVelocity = 0.0f;
  float gravitationalPull = 9.8f;
  float gunMomentArm = 0.5f;
  float backwardForceFactor = 0.5f;
  // Handed to the follow camera when the gun registers.
  kb::Vector3 camPosOffset;
  MinMax fireVerticalForce;     // lift impulse: max on the surface, min at maxY and above
  MinMax angularVelocityRange;  // allowed spin about the world x axis, radians per second
  kb::LayerMask pushSupportLayer;
  kb::LayerMask stuckUpSupportLayer;

  // Identifier of the animation trigger "Fire".
  static const int FireTrigger;

  // Written by the session: false until play starts, during slow motion and after a win.
  bool canFire = false;
  static kb::Ref<GunController> instance;

  // One shot with its recoil, if the gun may fire.
  void Fire();

  // What the last shot's recoil worked out, for tests and diagnostics.
  struct Recoil {
    float theta = 0;  // firing angle, degrees in [0, 360)
    kb::Vector3 spinAxis;
    float forceFactor = 0;
    float heightFraction = 0;
    float upSupport = 0;
    kb::Vector3 force;  // before the stuck-up sign
    float sign = 1;     // -1 when the stuck-up probe hit
    float lift = 0;
  };
  const Recoil& lastRecoil() const { return _lastRecoil; }
  float heightFromPlatform() const { return _heightFromPlatform; }
  float firePendingDelay() const { return _firePendingDelay; }
  bool inputValidated() const { return _inputValidated; }
  uint8_t currentBurstCount() const { return _currentBurstCount; }
  // Shots fired by every gun since the program started (refused calls are not shots).
  static long long ShotsFiredSinceLaunch() { return s_shotsFired; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void ReadInput();
  void ApplyRecoil();
  void FinishShotBookkeeping();

  uint8_t _currentBurstCount = 0;
  float _fireDelay = 0.0f;
  float _firePendingDelay = 0.0f;
  float _heightFromPlatform = 0.0f;
  bool _mouseOverUI = false;
  bool _inputValidated = false;
  bool _fireAudioSourceAvailable = false;
  kb::Ref<kb::Rigidbody> _gunRb;
  kb::Ref<kb::AudioSource> _fireAudioSource;
  kb::Ref<kb::Animator> _gunAnimator;
  Recoil _lastRecoil;
  static long long s_shotsFired;
};
