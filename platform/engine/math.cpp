/*
 * Implements the scalar, vector and quaternion operations that are too long to inline. The vector
 * functions build on the scalar ones, and the quaternion builders meet in AngleAxis and FromBasis.
 * Inputs that have no direction, such as a zero axis, give a defined result (identity or 0)
 * instead of a division by zero. No state is kept here: the damping velocity belongs to the
 * caller.
 */
#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>

namespace kb {

// ---- Mathf ----

bool Mathf::Approximately(float a, float b) {
  // The tolerance grows with the values: near 1000 it is about 0.001. The tiny floor makes 0 equal
  // to 0, which the strict comparison would otherwise deny.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Mathf::Repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  // floor, unlike truncation, also wraps negatives: -30 with length 360 gives -30 + 360 = 330. The
  // clamp absorbs rounding at the ends.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::DeltaAngle(float current, float target) {
  // From 10 to 350 the difference 340 becomes -20; from 350 to 10, -340 wraps to 20.
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// Critically damped spring (the game-programming-gems form): reaches the target without
// overshooting, velocity carried between calls.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // Keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // A polynomial approximation of e^-x that stays stable for large time steps.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True when the step reached or crossed the target from either side; the value then lands
  // exactly on it and the velocity becomes 0.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = deltaTime > 0.0f ? (output - target) / deltaTime : 0.0f;
  }
  return output;
}

// ---- vectors ----

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  t = Mathf::Clamp01(t);
  return a + (b - a) * t;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  Vector3 d = target - current;
  float dist = d.magnitude();
  // The zero test matters for a negative maxDelta, where the first test fails and the division
  // below would be by zero.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime) {
  Vector3 out;
  for (int i = 0; i < 3; ++i)
    out[i] = Mathf::SmoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime);
  return out;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  float sq = v.sqrMagnitude();
  if (sq <= maxLength * maxLength) return v;
  return v / std::sqrt(sq) * maxLength;
}

// ---- quaternions ----

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n == Vector3::zero()) return identity();
  // Quaternions hold the half angle: 90 degrees about up gives (0, 0.707, 0, 0.707).
  float half = deg * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) *
         AngleAxis(zDeg, Vector3::forward());
}

namespace {

// Rotation from an orthonormal basis given as the matrix columns.
Quaternion FromBasis(Vector3 c0, Vector3 c1, Vector3 c2) {
  float m00 = c0.x, m11 = c1.y, m22 = c2.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times a component that is large enough, so s never comes near
  // zero. For the identity basis the trace is 3, s is 4 and w is 1.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(c1.z - c2.y) / s, (c2.x - c0.z) / s, (c0.y - c1.x) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (c1.x + c0.y) / s, (c2.x + c0.z) / s, (c1.z - c2.y) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(c1.x + c0.y) / s, 0.25f * s, (c2.y + c1.z) / s, (c2.x - c0.z) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(c2.x + c0.z) / s, (c2.y + c1.z) / s, 0.25f * s, (c0.y - c1.x) / s};
  }
  return q.normalized();
}

float WrapDegrees(float deg) {
  float a = std::fmod(deg, 360.0f);
  if (a < 0.0f) a += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
  if (a >= 360.0f) a -= 360.0f;
  return a == 0.0f ? 0.0f : a;  // no -0
}

}  // namespace

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-12f) {
    // Looking along the up vector: any roll will do; keep the one the shortest turn gives.
    return FromToRotation(Vector3::forward(), f);
  }
  r = r.normalized();
  // The second cross product replaces up with one perpendicular to f, so up need only be roughly
  // right.
  return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  float d = Vector3::Dot(a, b);
  // For opposite vectors the cross product vanishes, so a half turn about some perpendicular axis
  // is used; if right is parallel to a, up supplies that axis.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // (cross, 1 + dot) points along the half-angle quaternion. From forward to right it is (0, 1, 0,
  // 1), which normalises to 90 degrees about up.
  return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float cosTheta = Dot(a, b);
  // q and -q are the same rotation; flipping one takes the shorter arc.
  if (cosTheta < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // Nearly equal rotations make sin(theta) tiny, so the division below would lose precision.
  if (cosTheta > 0.9995f) return Lerp(a, b, t);
  float theta = std::acos(cosTheta);
  float s = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb)
      .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  // Angles below roughly 0.16 degrees are reported as 0, because acos is too coarse this close to
  // 1.
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

// Inverse of Euler: the rotation is R = Ry · Rx · Rz, so R[1][2] = -sin x, and y and z come from
// the row and column around it. At ±90° pitch y and z turn about the same axis; z is then 0.
Vector3 Quaternion::eulerAngles() const {
  Quaternion q = normalized();
  float r12 = 2.0f * (q.y * q.z - q.w * q.x);
  // Rounding could otherwise leave the range of asin.
  float sx = Mathf::Clamp(-r12, -1.0f, 1.0f);
  float xr = std::asin(sx), yr, zr;
  if (std::fabs(sx) < 0.99999f) {
    float r02 = 2.0f * (q.x * q.z + q.w * q.y), r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    float r10 = 2.0f * (q.x * q.y + q.w * q.z), r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    yr = std::atan2(r02, r22);
    zr = std::atan2(r10, r11);
  } else {
    float r20 = 2.0f * (q.x * q.z - q.w * q.y), r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    yr = std::atan2(-r20, r00);
    zr = 0.0f;
  }
  return {WrapDegrees(xr * Mathf::Rad2Deg), WrapDegrees(yr * Mathf::Rad2Deg),
          WrapDegrees(zr * Mathf::Rad2Deg)};
}

}  // namespace kb
