#pragma once
// The player's gun: taps become shots, and the recoil of every shot moves the gun along the
// course.
//
// What is here is the gun's side of the session: the members the session controller reads and
// writes, registration with it on the first frame, and the permission check of Fire. Fire modes,
// the bullets and the recoil are built on top of this by the gun itself.
#include "platform/engine.h"

class GunController : public kb::Component {
  KB_COMPONENT(GunController)

 public:
  // The gun body: it carries the rigid body, the camera follows it, and its height and
  // position measure the drop and the progress.
  kb::Ref<kb::Transform> gunTr;
  // Handed to the follow camera when the gun registers.
  kb::Vector3 camPosOffset;

  // Written by the session: false until play starts, during slow motion and after a win.
  bool canFire = false;
  static kb::Ref<GunController> instance;

  // One shot with its recoil, if the gun may fire.
  void Fire();

 protected:
  void Awake() override;
  void Start() override;
};
