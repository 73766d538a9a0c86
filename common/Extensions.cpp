/*
 * Tests whether a world position falls inside a camera's view, fetches the end children of a
 * transform and draws random ground points; the two InCameraView overloads differ in the camera
 * they give InView.
 */
#include "common/Extensions.h"

#include <cmath>

#include "game/GameManager.h"

namespace AddOns {

namespace {
bool InView(const kb::Camera* camera, kb::Vector3 pos) {
  if (!camera) return false;
  const kb::Vector3 v = camera->WorldToViewportPoint(pos);
  // Points behind the camera can also project into the 0 to 1 square, so a positive depth is
  // required.
  return v.z > 0.0f && v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f;
}
}  // namespace

bool Extensions::InCameraView(kb::Vector3 pos) {
  return InView(GameManager::MainCamera(), pos);
}

bool Extensions::InCameraView(const kb::Transform& t) {
  return InView(kb::Camera::main(), t.position());
}

kb::Transform& Extensions::GetLastChild(const kb::Transform& parent) {
  KB_ASSERT(parent.childCount() > 0, "GetLastChild of a transform without children");
  return parent.GetChild(parent.childCount() - 1);
}

kb::Transform& Extensions::GetFirstChild(const kb::Transform& parent) {
  KB_ASSERT(parent.childCount() > 0, "GetFirstChild of a transform without children");
  return parent.GetChild(0);
}

kb::Vector3 Extensions::GetRandomInDonut(float minRadius, float maxRadius) {
  const float angle = kb::Random::Range(1.0f, 360.0f) * kb::Mathf::Deg2Rad;
  // Uniform in distance, not in area, so points lie denser near the inner radius. An angle of 90
  // degrees and a distance of 2 give (2, 0, 0).
  const float distance = kb::Random::Range(minRadius, maxRadius);
  return {std::sin(angle) * distance, 0.0f, std::cos(angle) * distance};
}

}  // namespace AddOns
