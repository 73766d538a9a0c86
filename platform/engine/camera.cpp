/*
 * Computes the view from the object's transform and the screen size on every call, caching
 * nothing. Points go from world to camera space, through the projection to viewport fractions and
 * on to pixels; ViewportToWorldPoint goes the other way. Both directions use verticalFieldOfView,
 * so they agree on narrow screens too. Enabling and disabling keep the engine's camera list, which
 * main searches.
 */
#include "platform/engine/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core.h"
#include "platform/engine/game_object.h"

namespace kb {

using internal::Core;

KB_REGISTER(Camera, s) {
  s.Field("fieldOfView", &Camera::fieldOfView);
  s.Field("fitWidthBelowAspect", &Camera::fitWidthBelowAspect);
  s.Field("nearClipPlane", &Camera::nearClipPlane);
  s.Field("farClipPlane", &Camera::farClipPlane);
  s.Field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::main() {
  auto& cameras = Core::State().cameras;
  // Refs to destroyed cameras go first, as the loop below uses each one unchecked. The list is in
  // order of enabling, so among several tagged cameras the one enabled longest wins.
  std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
  for (const Ref<Camera>& ref : cameras) {
    Camera* c = ref.Get();
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

void Camera::OnEnable() {
  Core::State().cameras.push_back(Ref<Camera>(this));
}

void Camera::OnDisable() {
  std::erase_if(Core::State().cameras, [this](const Ref<Camera>& c) { return c.Get() == this; });
}

float Camera::aspect() const {
  // A screen without height counts as square, which avoids dividing by zero.
  int h = Screen::height();
  return h > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(h) : 1.0f;
}

float Camera::verticalFieldOfView() const {
  const float shape = aspect();
  // The framed shape itself takes the authored angle untouched, so views framed for it (and
  // everything recorded through them) stay exactly as they were.
  if (!(fitWidthBelowAspect > 0.0f) || shape >= fitWidthBelowAspect) return fieldOfView;
  // Half the width is half the height times the shape, so scaling the height by
  // fitWidthBelowAspect / shape keeps the width. With 90 degrees framed for 1.0 on a 0.5 screen,
  // the tangent goes from 1 to 2 and the angle to about 126.9.
  const float halfHeight = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f) * (fitWidthBelowAspect / shape);
  return 2.0f * std::atan(halfHeight) * Mathf::Rad2Deg;
}

Matrix4x4 Camera::projectionMatrix() const {
  return Matrix4x4::Perspective(verticalFieldOfView(), aspect(), nearClipPlane, farClipPlane);
}

// Camera space looks down -z (as the projection expects), so the z axis is flipped.
Matrix4x4 Camera::worldToCameraMatrix() const {
  Matrix4x4 flip;
  flip.m[2][2] = -1.0f;
  const Transform& t = transform();
  // The object's scale is left out, so scaling it does not distort the view.
  return flip * Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()).inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 cam = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 clip = projectionMatrix().Multiply({cam.x, cam.y, cam.z, 1.0f});
  float w = clip.w;
  // A point level with the camera has w near 0; it is held away from zero with its sign kept, so
  // the division stays finite.
  if (std::fabs(w) < 1e-7f) w = w < 0.0f ? -1e-7f : 1e-7f;
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -cam.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()), v.z};
}

// Here z is the depth along the camera's forward axis, not the length of the ray. At 90 degrees on
// a square screen, (1, 0.5, 10) becomes the local point (10, 0, 10).
Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  float tanHalf = std::tan(verticalFieldOfView() * Mathf::Deg2Rad * 0.5f);
  float depth = viewport.z;
  Vector3 local{(viewport.x * 2.0f - 1.0f) * tanHalf * aspect() * depth,
                (viewport.y * 2.0f - 1.0f) * tanHalf * depth, depth};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

}  // namespace kb
