/*
 * Defines small value types with no shared state, whose operations return new values except for
 * the compound assignments, the indexed access and the damping velocity. Rotations are built as
 * quaternions from angles, axes or directions, then combined or applied to vectors with operator*.
 * Matrices transform points and directions by setting the fourth component to 1 or 0. The short,
 * frequent operations are inline at the end, after every type they need is complete.
 */
#pragma once
// Small 3D math for the engine and the game: vectors, quaternions, colours, 4x4 matrices.
// Conventions: left-handed world, +y up, +z forward (the course runs along +z).
// Euler angles are in degrees and apply z, then x, then y (roll, pitch, yaw).
#include <cmath>
#include <cstdint>

namespace kb {

// Scalar helpers, all static; the vector and quaternion functions use them for clamping and
// damping.
struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Rad2Deg = 57.29578f;
  static constexpr float Deg2Rad = PI / 180.0f;
  // The smallest normal float, not the rounding step near 1, so it is far too small to serve as a
  // general tolerance.
  static constexpr float Epsilon = 1.17549435e-38f;
  // NaN fails both comparisons and is returned unchanged.
  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
  // t is limited to 0..1: from 10 to 20 with t = 1.5 this gives 20, where LerpUnclamped gives 25.
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Equal ends give 0 instead of a division by zero. A descending range works too: 7.5 between 10
  // and 0 gives 0.25.
  static float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
  static bool Approximately(float a, float b);
  static float Repeat(float t, float length);
  // Angle difference in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target);
  static float MoveTowards(float current, float target, float maxDelta);
  // velocity is both input and output: keep one variable per damped value and pass it back
  // unchanged on each call, starting from 0.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
};

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  // Exact comparison of the components, with no tolerance.
  constexpr bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // Has no guard against zero; normalized() checks the length before it divides.
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector3&) const = default;
  // Indices are not range-checked: anything other than 0 or 1 selects z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Avoids the square root; compare it with a squared distance, as ClampMagnitude does.
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  // Vectors too short to have a reliable direction give exactly zero(), which AngleAxis,
  // LookRotation and FromToRotation test for.
  Vector3 normalized() const;

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters, as swapping the arguments flips the sign. Cross(up, forward) is right, which
  // LookRotation relies on.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Multiplies component by component; this is not a dot product.
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
  // Damps each axis on its own, so one axis may settle before the others.
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime);
  // Unsigned angle in degrees.
  static float Angle(Vector3 from, Vector3 to);
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
};
// Allows the scalar on the left as well.
inline constexpr Vector3 operator*(float s, Vector3 v) {
  return v * s;
}

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// x, y, z are the vector part and w the scalar part; the default is no rotation. Applying one to a
// vector is a pure rotation only at unit length, so call normalized() on values that were set by
// hand or have drifted.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  // Degrees; rotation about z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quaternion AngleAxis(float deg, Vector3 axis);
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // This is the conjugate, which equals the inverse only for unit quaternions.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  // Blends the components and renormalises: cheaper than Slerp, but the turning speed is not quite
  // constant.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;
  Quaternion normalized() const;
  // In a * b, b acts first, which is why Euler writes y * x * z to apply z first.
  Quaternion operator*(Quaternion o) const;
  Vector3 operator*(Vector3 v) const;
  // Compares components, so q and -q differ here although they are the same rotation; Angle gives
  // 0 for such a pair.
  constexpr bool operator==(const Quaternion&) const = default;
};

struct Color {
  // The default is opaque black; clear() differs from it only in alpha.
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// Column-major 4x4 matrix (m[column][row]).
struct Matrix4x4 {
  // Starts as the identity. Each inner brace is one column, so m[3] holds the translation of an
  // affine matrix.
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;  // with perspective divide
  // Ignores the resulting w, so it suits affine matrices but not projections.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // For directions: translation has no effect.
  Vector3 MultiplyVector(Vector3 v) const;
  Vector4 Multiply(Vector4 v) const;
  Matrix4x4 inverse() const;
};

// Bit set of layers 0..31.
struct LayerMask {
  uint32_t value = 0;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t v) : value(v) {}
  constexpr bool operator==(const LayerMask&) const = default;
  // The range test comes first because shifting a 32-bit value by a negative count or by 32 or
  // more is undefined.
  constexpr bool Has(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
  // layer must be 0..31, as it is not checked here. Layer 6 gives the value 64.
  static constexpr LayerMask Of(int layer) { return LayerMask(1u << layer); }
};

// ---- the small, hot operations, defined here so that callers in every file inline them ----

inline Vector3 Vector3::normalized() const {
  float m = magnitude();
  // The threshold avoids dividing by a length that is mostly rounding error.
  return m > 1e-5f ? *this / m : zero();
}

inline Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

inline Vector3 Quaternion::operator*(Vector3 v) const {
  // v + 2w(q×v) + 2q×(q×v), with q the vector part
  Vector3 q{x, y, z};
  // Gives the same result as q·v·q⁻¹ with fewer multiplications. For 90 degrees about up and v =
  // forward, t is (1.414, 0, 0), t * w adds (1, 0, 0) and the last cross product cancels forward,
  // leaving right.
  Vector3 t = Vector3::Cross(q, v) * 2.0f;
  return v + t * w + Vector3::Cross(q, t);
}

inline Quaternion Quaternion::normalized() const {
  float m = std::sqrt(Dot(*this, *this));
  // A zero quaternion has no direction, so it becomes the identity instead of NaN.
  if (m < 1e-12f) return identity();
  return {x / m, y / m, z / m, w / m};
}

inline Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  // Negates b when it lies in the opposite half, so the blend takes the shorter way round.
  float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  return Quaternion(a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
                    a.w + (b.w * sign - a.w) * t)
      .normalized();
}

inline Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      // Column c of the result is this matrix applied to column c of o, so in A * B the transform
      // B acts first.
      for (int k = 0; k < 4; ++k) sum += m[k][r] * o.m[c][k];
      out.m[c][r] = sum;
    }
  return out;
}

inline Vector4 Matrix4x4::Multiply(Vector4 v) const {
  float in[4] = {v.x, v.y, v.z, v.w};
  float out[4];
  for (int r = 0; r < 4; ++r) out[r] = m[0][r] * in[0] + m[1][r] * in[1] + m[2][r] * in[2] + m[3][r] * in[3];
  return {out[0], out[1], out[2], out[3]};
}

inline Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 v = Multiply({p.x, p.y, p.z, 1.0f});
  // A point with w = 0 has no finite image; the tiny divisor avoids dividing by zero but makes the
  // coordinates huge.
  float w = v.w != 0.0f ? v.w : 1e-12f;
  return {v.x / w, v.y / w, v.z / w};
}

inline Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  Vector4 v = Multiply({p.x, p.y, p.z, 1.0f});
  return {v.x, v.y, v.z};
}

inline Vector3 Matrix4x4::MultiplyVector(Vector3 d) const {
  // With w = 0 the column m[3] contributes nothing, while rotation and scale still apply.
  Vector4 v = Multiply({d.x, d.y, d.z, 0.0f});
  return {v.x, v.y, v.z};
}

}  // namespace kb
