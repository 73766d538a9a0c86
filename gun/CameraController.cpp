#include "gun/CameraController.h"

kb::Ref<CameraController> CameraController::inst;

KB_REGISTER(CameraController, s) {
  s.Field("target", &CameraController::target);
  s.Field("offset", &CameraController::offset);
  s.Field("smoothness", &CameraController::smoothness);
}

void CameraController::Awake() {
  inst = this;
}

// Once per physics step: the step shrinks with the time scale, so the camera keeps its pace per
// real second in slow motion.
void CameraController::FixedUpdate() {
  if (!target) return;
  const kb::Vector3 destination = target->position() - offset;
  const kb::Vector3 current = transform().position();
  const float share = kb::Mathf::Clamp01(1.0f - smoothness);
  transform().SetPosition(current + (destination - current) * share);
}
