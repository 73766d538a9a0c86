#pragma once
// The follow camera: every physics step it closes part of the way to its target's position
// minus the offset. Without a target it stays where it is; its rotation is never changed.
#include "platform/engine.h"

class CameraController : public kb::Component {
  KB_COMPONENT(CameraController)

 public:
  static kb::Ref<CameraController> inst;

  kb::Ref<kb::Transform> target;
  kb::Vector3 offset;  // the camera aims for target position - offset
  // Share of the remaining distance left after each step: 0 snaps, 1 or more holds still.
  float smoothness = 0.0f;

 protected:
  void Awake() override;
  void FixedUpdate() override;
};
