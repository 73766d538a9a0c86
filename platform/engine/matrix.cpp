#include <cmath>
#include <cstring>
#include <utility>

#include "platform/engine/math.h"

namespace kb {

// The usual OpenGL projection: camera space looks down -z, clip depth -w..w.
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
  Matrix4x4 out;
  float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
  out.m[0][0] = f / aspect;
  out.m[1][1] = f;
  out.m[2][2] = -(zFar + zNear) / (zFar - zNear);
  out.m[2][3] = -1.0f;
  out.m[3][2] = -2.0f * zFar * zNear / (zFar - zNear);
  out.m[3][3] = 0.0f;
  return out;
}

namespace {

// Four floats in one register. The cofactor expansion below works out four entries of the inverse
// at once, one per lane, and each lane does the very operations, in the very order, that the
// entry-by-entry expansion does: the same inverse bit for bit, in about half the instructions.
using Float4 = float __attribute__((vector_size(16)));

// Four of the matrix's sixteen floats by their column-major index, taken from at most two columns.
struct Pick {
  int i[4];
  constexpr int first() const { return i[0] / 4; }
  constexpr int second() const {
    for (int k : i)
      if (k / 4 != first()) return k / 4;
    return first();
  }
  constexpr int lane(int k) const { return i[k] / 4 == first() ? i[k] % 4 : 4 + i[k] % 4; }
  constexpr bool fromTwoColumns() const {
    for (int k : i)
      if (k / 4 != first() && k / 4 != second()) return false;
    return true;
  }
};

template <Pick P>
Float4 Gather(const Float4 (&columns)[4]) {
  static_assert(P.fromTwoColumns());
  return __builtin_shufflevector(columns[P.first()], columns[P.second()], P.lane(0), P.lane(1), P.lane(2),
                                 P.lane(3));
}

// One product of the expansion in each lane: sign · a[p] · a[q] · a[r], multiplied left to right
// (a product subtracted is the same as its negative added).
struct Term {
  int sign[4];
  Pick p, q, r;
};

template <Term T>
Float4 Product(const Float4 (&columns)[4]) {
  const Float4 sign = {float(T.sign[0]), float(T.sign[1]), float(T.sign[2]), float(T.sign[3])};
  return sign * Gather<T.p>(columns) * Gather<T.q>(columns) * Gather<T.r>(columns);
}

// A column of the adjugate: its six products summed from the first on.
template <const Term (&Terms)[6], size_t... K>
Float4 AdjugateColumn(const Float4 (&columns)[4], std::index_sequence<K...>) {
  return (... + Product<Terms[K]>(columns));
}

// The products of each column of the adjugate, lane by lane its four rows.
constexpr Term kColumn0[6] = {
    {{1, -1, 1, -1}, {{5, 1, 1, 1}}, {{10, 10, 6, 6}}, {{15, 15, 15, 11}}},
    {{-1, 1, -1, 1}, {{5, 1, 1, 1}}, {{11, 11, 7, 7}}, {{14, 14, 14, 10}}},
    {{-1, 1, -1, 1}, {{9, 9, 5, 5}}, {{6, 2, 2, 2}}, {{15, 15, 15, 11}}},
    {{1, -1, 1, -1}, {{9, 9, 5, 5}}, {{7, 3, 3, 3}}, {{14, 14, 14, 10}}},
    {{1, -1, 1, -1}, {{13, 13, 13, 9}}, {{6, 2, 2, 2}}, {{11, 11, 7, 7}}},
    {{-1, 1, -1, 1}, {{13, 13, 13, 9}}, {{7, 3, 3, 3}}, {{10, 10, 6, 6}}},
};
constexpr Term kColumn1[6] = {
    {{-1, 1, -1, 1}, {{4, 0, 0, 0}}, {{10, 10, 6, 6}}, {{15, 15, 15, 11}}},
    {{1, -1, 1, -1}, {{4, 0, 0, 0}}, {{11, 11, 7, 7}}, {{14, 14, 14, 10}}},
    {{1, -1, 1, -1}, {{8, 8, 4, 4}}, {{6, 2, 2, 2}}, {{15, 15, 15, 11}}},
    {{-1, 1, -1, 1}, {{8, 8, 4, 4}}, {{7, 3, 3, 3}}, {{14, 14, 14, 10}}},
    {{-1, 1, -1, 1}, {{12, 12, 12, 8}}, {{6, 2, 2, 2}}, {{11, 11, 7, 7}}},
    {{1, -1, 1, -1}, {{12, 12, 12, 8}}, {{7, 3, 3, 3}}, {{10, 10, 6, 6}}},
};
constexpr Term kColumn2[6] = {
    {{1, -1, 1, -1}, {{4, 0, 0, 0}}, {{9, 9, 5, 5}}, {{15, 15, 15, 11}}},
    {{-1, 1, -1, 1}, {{4, 0, 0, 0}}, {{11, 11, 7, 7}}, {{13, 13, 13, 9}}},
    {{-1, 1, -1, 1}, {{8, 8, 4, 4}}, {{5, 1, 1, 1}}, {{15, 15, 15, 11}}},
    {{1, -1, 1, -1}, {{8, 8, 4, 4}}, {{7, 3, 3, 3}}, {{13, 13, 13, 9}}},
    {{1, -1, 1, -1}, {{12, 12, 12, 8}}, {{5, 1, 1, 1}}, {{11, 11, 7, 7}}},
    {{-1, 1, -1, 1}, {{12, 12, 12, 8}}, {{7, 3, 3, 3}}, {{9, 9, 5, 5}}},
};
constexpr Term kColumn3[6] = {
    {{-1, 1, -1, 1}, {{4, 0, 0, 0}}, {{9, 9, 5, 5}}, {{14, 14, 14, 10}}},
    {{1, -1, 1, -1}, {{4, 0, 0, 0}}, {{10, 10, 6, 6}}, {{13, 13, 13, 9}}},
    {{1, -1, 1, -1}, {{8, 8, 4, 4}}, {{5, 1, 1, 1}}, {{14, 14, 14, 10}}},
    {{-1, 1, -1, 1}, {{8, 8, 4, 4}}, {{6, 2, 2, 2}}, {{13, 13, 13, 9}}},
    {{-1, 1, -1, 1}, {{12, 12, 12, 8}}, {{5, 1, 1, 1}}, {{10, 10, 6, 6}}},
    {{1, -1, 1, -1}, {{12, 12, 12, 8}}, {{6, 2, 2, 2}}, {{9, 9, 5, 5}}},
};

}  // namespace

// The three axes of the rotation, scaled, worked out side by side (one lane each) with the
// operations and order of rotating each unit axis by the quaternion: r · v = v + w·t + q × t, with
// t = 2 (q × v).
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  const Float4 vx = {1, 0, 0, 0}, vy = {0, 1, 0, 0}, vz = {0, 0, 1, 0};
  const Float4 tx = (r.y * vz - r.z * vy) * 2.0f;
  const Float4 ty = (r.z * vx - r.x * vz) * 2.0f;
  const Float4 tz = (r.x * vy - r.y * vx) * 2.0f;
  const Float4 scale = {s.x, s.y, s.z, 0};
  const Float4 x = (vx + tx * r.w + (r.y * tz - r.z * ty)) * scale;
  const Float4 y = (vy + ty * r.w + (r.z * tx - r.x * tz)) * scale;
  const Float4 z = (vz + tz * r.w + (r.x * ty - r.y * tx)) * scale;
  Matrix4x4 out;
  for (int c = 0; c < 3; ++c) {
    out.m[c][0] = x[c];
    out.m[c][1] = y[c];
    out.m[c][2] = z[c];
    out.m[c][3] = 0.0f;
  }
  out.m[3][0] = t.x;
  out.m[3][1] = t.y;
  out.m[3][2] = t.z;
  out.m[3][3] = 1.0f;
  return out;
}

// Cofactor expansion; a singular matrix (a zero scale) gives the zero matrix, as there is no
// sensible inverse to return.
Matrix4x4 Matrix4x4::inverse() const {
  Float4 columns[4];
  std::memcpy(columns, m, sizeof columns);
  constexpr auto six = std::make_index_sequence<6>();
  const Float4 adjugate[4] = {AdjugateColumn<kColumn0>(columns, six), AdjugateColumn<kColumn1>(columns, six),
                              AdjugateColumn<kColumn2>(columns, six), AdjugateColumn<kColumn3>(columns, six)};
  float det = m[0][0] * adjugate[0][0] + m[0][1] * adjugate[1][0] + m[0][2] * adjugate[2][0] +
              m[0][3] * adjugate[3][0];
  float invDet = std::fabs(det) > 1e-30f ? 1.0f / det : 0.0f;
  Float4 scaled[4];
  for (int c = 0; c < 4; ++c) scaled[c] = adjugate[c] * invDet;
  Matrix4x4 out;
  std::memcpy(out.m, scaled, sizeof scaled);
  return out;
}

}  // namespace kb
