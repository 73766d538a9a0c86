#include "app/bot/sight.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine.h"
#include "platform/physics.h"

namespace kb::app {

// Each shape is a final class with a type record of its own: comparing records answers what
// dynamic_cast would, without its walk of type names.
BoxKind KindOf(const Collider& c) {
  static const TypeInfo& box = BoxCollider::StaticType();
  static const TypeInfo& capsule = CapsuleCollider::StaticType();
  static const TypeInfo& sphere = SphereCollider::StaticType();
  const TypeInfo* type = &c.Type();
  return type == &box       ? BoxKind::Box
         : type == &capsule ? BoxKind::Capsule
         : type == &sphere  ? BoxKind::Sphere
                            : BoxKind::None;
}

bool LocalBox(const Collider& c, BoxKind kind, Vector3& lo, Vector3& hi) {
  Vector3 centre, half;
  switch (kind) {
    case BoxKind::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      centre = box.center();
      half = box.size() * 0.5f;
      break;
    }
    case BoxKind::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      centre = capsule.center();
      half = {capsule.radius(), capsule.radius(), capsule.radius()};
      const float along = std::max(capsule.height() * 0.5f, capsule.radius());
      (capsule.direction() == 0 ? half.x : capsule.direction() == 1 ? half.y : half.z) = along;
      break;
    }
    case BoxKind::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      centre = sphere.center();
      half = {sphere.radius(), sphere.radius(), sphere.radius()};
      break;
    }
    case BoxKind::Unknown:
    case BoxKind::None:
      return false;
  }
  lo = centre - half;
  hi = centre + half;
  return true;
}

namespace {

// The ball around the box placed by `m` (column-major, affine). The exact test works with the
// float inverse of `m`, whose error (cofactors over the determinant) is a few float steps times
// F^3 / |det| of the coordinates' size, F the Frobenius norm of the 3x3 part (at least its
// largest stretch); the slack allows a hundred times that.
void Bound(const Matrix4x4& m, SeenShape& s) {
  const float(&a)[4][4] = m.m;
  float f2 = 0;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) f2 += a[c][r] * a[c][r];
  const float det = a[0][0] * (a[1][1] * a[2][2] - a[2][1] * a[1][2]) -
                    a[1][0] * (a[0][1] * a[2][2] - a[2][1] * a[0][2]) +
                    a[2][0] * (a[0][1] * a[1][2] - a[1][1] * a[0][2]);
  const float spread = f2 * std::sqrt(f2) / std::fabs(det);  // at least the condition number
  constexpr float kMostSpread = 1e6f;                        // past this the slack covers the world
  const Vector3 mid = (s.lo + s.hi) * 0.5f, half = (s.hi - s.lo) * 0.5f;
  s.centre = m.MultiplyPoint3x4(mid);
  s.radius = std::sqrt(Vector3::Dot(half, half) * f2);
  s.slackPerMetre = 256.0f * std::numeric_limits<float>::epsilon() * spread;
  // How large the placement's own coordinates are (its offset, where the box is and how far it
  // reaches), summed along the axes (never less than the lengths): the rounding grows with them
  // as with the ray's.
  s.size = std::fabs(a[3][0]) + std::fabs(a[3][1]) + std::fabs(a[3][2]) + std::fabs(s.centre.x) +
           std::fabs(s.centre.y) + std::fabs(s.centre.z) + s.radius;
  s.bounded = spread < kMostSpread && std::isfinite(s.size);
}

}  // namespace

bool See(const Collider& collider, SeenShape& out) {
  if (!LocalBox(collider, KindOf(collider), out.lo, out.hi)) return false;
  out.collider = &collider;
  out.layer = collider.gameObject().layer();
  PlaceBall(out);
  return true;
}

void PlaceBall(SeenShape& shape) {
  Bound(shape.collider->transform().localToWorldMatrix(), shape);
}

SightRay::SightRay(Vector3 from, Vector3 towards, float length)
    : origin(from), direction(towards), range(length) {
  const float unit = direction.magnitude();
  reach = range * unit;
  measurable = unit > 0.0f && std::isfinite(reach);
  if (measurable) along = direction * (1.0f / unit);
  size = origin.magnitude() + reach;
}

bool MayMeet(const SeenShape& s, const SightRay& ray) {
  if (!s.bounded || !ray.measurable) return true;
  const Vector3 toCentre = s.centre - ray.origin;
  const float t = std::clamp(Vector3::Dot(toCentre, ray.along), 0.0f, ray.reach);
  const Vector3 off = toCentre - ray.along * t;
  const float limit = s.radius + s.slackPerMetre * (ray.size + s.size) + 1e-3f;
  // A NaN anywhere keeps the ray: only a sure miss is ruled out.
  return !(Vector3::Dot(off, off) > limit * limit);
}

float RayIntoBox(const SeenShape& s, const SightRay& ray) {
  const Vector3 origin = ray.origin, direction = ray.direction;
  const float range = ray.range;
  const Matrix4x4 toLocal = s.collider->transform().worldToLocalMatrix();
  const Vector3 o = toLocal.MultiplyPoint3x4(origin);
  const Vector3 d = toLocal.MultiplyPoint3x4(origin + direction * range) - o;  // the whole ray
  float enter = 0, leave = 1;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {s.lo.x, s.lo.y, s.lo.z},
              his[3] = {s.hi.x, s.hi.y, s.hi.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(ds[axis]) < 1e-9f) {
      if (os[axis] < los[axis] || os[axis] > his[axis]) return -1;
      continue;
    }
    float a = (los[axis] - os[axis]) / ds[axis], b = (his[axis] - os[axis]) / ds[axis];
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
    if (enter > leave) return -1;
  }
  return enter * range;
}

void ShapeMemory::Keep(const std::vector<Ref<Collider>>& colliders) {
  if (_known.size() > colliders.size()) _known.resize(colliders.size());
  for (size_t i = 0; i < colliders.size(); ++i) {
    if (i == _known.size()) _known.emplace_back();
    if (!_known[i].collider.SameAs(colliders[i])) _known[i] = Remembered{colliders[i]};
  }
}

void ShapeMemory::SeeWhereTheyStand(std::vector<SeenShape>& out) {
  for (Remembered& r : _known) {
    const Collider* live = r.collider.Get();
    if (!live || !live->isActiveAndEnabled() || live->isTrigger()) continue;
    Vector3 lo, hi;
    if (r.kind == BoxKind::Unknown) r.kind = KindOf(*live);  // a component's kind is its own for life
    if (!LocalBox(*live, r.kind, lo, hi)) continue;
    const uint64_t placedAt = live->transform().changeStamp();
    SeenShape& shape = r.shape;
    const bool moved = !r.seen || placedAt != r.placedAt || !(lo == shape.lo) || !(hi == shape.hi);
    shape.collider = live;
    shape.layer = live->gameObject().layer();
    shape.lo = lo;
    shape.hi = hi;
    if (moved) {
      PlaceBall(shape);
      r.placedAt = placedAt;
      r.seen = true;
    }
    out.push_back(shape);
  }
}

}  // namespace kb::app
