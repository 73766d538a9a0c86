/*
 * Derives a frame's lighting inputs from the camera and the sun. ComputeLook blends sky, fog and
 * ambient colours out of the background colour, and LightViewProjection builds the matrix for a
 * square shadow area that follows the camera.
 */
#include "render/scene_look.h"

#include <algorithm>
#include <cmath>

namespace kb::render {
namespace {

// Half the side of the square the shadow map covers, and how far ahead of the camera its centre
// lies: the gun, the bullets and the next block or two.
constexpr float kShadowRadius = 24.0f;
constexpr float kShadowFocusAhead = 18.0f;

Vector3 Rgb(Color c) {
  return {c.r, c.g, c.b};
}

Vector3 Mix(Vector3 a, Vector3 b, float t) {
  return a + (b - a) * t;
}

// Approximates display-to-linear conversion with a 2.2 power, so 0.5 becomes about 0.22.
Vector3 ToLinear(Vector3 c) {
  return {std::pow(c.x, 2.2f), std::pow(c.y, 2.2f), std::pow(c.z, 2.2f)};
}

}  // namespace

Matrix4x4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  m.m[0][0] = 2.0f / (right - left);
  m.m[1][1] = 2.0f / (top - bottom);
  m.m[2][2] = -2.0f / (zFar - zNear);
  m.m[3][0] = -(right + left) / (right - left);
  m.m[3][1] = -(top + bottom) / (top - bottom);
  m.m[3][2] = -(zFar + zNear) / (zFar - zNear);
  return m;
}

SceneLook ComputeLook(const View& view, const Sun& sun) {
  SceneLook look;
  const Vector3 background = Rgb(view.background);
  look.zenith = background;
  look.horizon = Mix(background, {1.0f, 0.97f, 0.92f}, 0.55f);
  look.below = Mix(look.horizon, {0.35f, 0.33f, 0.32f}, 0.5f);
  look.fogColor = look.horizon;
  // Fog ends at 60% of the far clip within limits: a far clip of 100 gives an end of 60 and a
  // start of 18, one of 1000 is held to 220 and 66.
  look.fogEnd = std::clamp(view.farClip * 0.6f, 30.0f, 220.0f);
  look.fogStart = look.fogEnd * 0.3f;
  look.skyAmbient = ToLinear(Mix(background, {1, 1, 1}, 0.35f)) * 0.75f;
  look.groundAmbient = ToLinear({0.42f, 0.38f, 0.34f}) * 0.6f;
  look.sunLight = Rgb(sun.color) * sun.intensity * 1.1f;
  look.toSun = (-sun.direction).normalized();
  return look;
}

Matrix4x4 LightViewProjection(const View& view, const Sun& sun, int shadowMapSize) {
  const Vector3 dir = sun.direction.normalized();
  // A nearly vertical sun would be parallel to the usual up vector and leave the rotation
  // undefined, so another axis steps in.
  const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
  const Quaternion rotation = Quaternion::LookRotation(dir, up);
  Vector3 ahead{view.forward.x, 0.0f, view.forward.z};
  // A camera looking straight up or down has no horizontal heading to normalise.
  ahead = ahead.sqrMagnitude() > 1e-6f ? ahead.normalized() : Vector3::forward();
  Vector3 focus = view.position + ahead * kShadowFocusAhead;
  focus.y = std::min(focus.y, view.position.y - 4.0f);

  // Snap the focus to the texel grid of the light's own axes.
  const float texel = 2.0f * kShadowRadius / static_cast<float>(std::max(shadowMapSize, 1));
  const Vector3 right = rotation * Vector3::right(), lightUp = rotation * Vector3::up();
  const float x = Vector3::Dot(focus, right), y = Vector3::Dot(focus, lightUp);
  // Moving only in whole texels stops shadow edges from shimmering as the camera moves. With a
  // texel of 0.5, x = 7.3 rounds to 7.5 and the focus shifts by 0.2 along `right`.
  focus += right * (std::round(x / texel) * texel - x) + lightUp * (std::round(y / texel) * texel - y);

  Matrix4x4 flip;
  flip.m[2][2] = -1.0f;  // camera space looks down -z
  const Matrix4x4 lightView = flip * Matrix4x4::TRS(focus, rotation, Vector3::one()).inverse();
  // The range reaches 96 units both ways from the focus, so casters between it and the sun are
  // included.
  const float depth = kShadowRadius * 4.0f;
  return Orthographic(-kShadowRadius, kShadowRadius, -kShadowRadius, kShadowRadius, -depth, depth) *
         lightView;
}

}  // namespace kb::render
