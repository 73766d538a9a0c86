#include "platform/physics/shapes.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>

namespace kb::physics_detail {

namespace {

constexpr float kMinExtent = 1e-4f;  // degenerate sizes become this, never zero or NaN
constexpr float kPi = 3.14159265358979f;
// Bullet rounds convex shapes by a margin; keep it small against small shapes (bullets).
constexpr float kMaxMargin = 0.04f;
constexpr float kHullMargin = 0.005f;

float Positive(float v) {
  return std::max(kMinExtent, std::fabs(v));
}

float MaxAbs(float a, float b) {
  return std::max(std::fabs(a), std::fabs(b));
}

// A box of half extents `half` whose centre sits at `center` in the collider object's frame.
BuiltShape Box(btVector3 half, btVector3 center) {
  BuiltShape out;
  auto box = std::make_unique<btBoxShape>(half);
  float minHalf = std::min({half.x(), half.y(), half.z()});
  box->setMargin(std::min(kMaxMargin, 0.2f * minHalf));
  out.shape = std::move(box);
  out.center = center;
  out.volume = 8.0f * half.x() * half.y() * half.z();
  out.innerRadius = minHalf;
  return out;
}

BuiltShape BoxShape(const BoxCollider& c, Vector3 s) {
  btVector3 half(Positive(c.size().x * s.x) * 0.5f, Positive(c.size().y * s.y) * 0.5f,
                 Positive(c.size().z * s.z) * 0.5f);
  return Box(half, ToBt(Vector3::Scale(c.center(), s)));
}

BuiltShape SphereShape(const SphereCollider& c, Vector3 s) {
  BuiltShape out;
  float r = Positive(c.radius() * std::max(MaxAbs(s.x, s.y), std::fabs(s.z)));
  out.shape = std::make_unique<btSphereShape>(r);
  out.center = ToBt(Vector3::Scale(c.center(), s));
  out.volume = 4.0f / 3.0f * kPi * r * r * r;
  out.innerRadius = r;
  return out;
}

BuiltShape CapsuleShape(const CapsuleCollider& c, Vector3 s) {
  BuiltShape out;
  int axis = std::clamp(c.direction(), 0, 2);
  float across = axis == 0 ? MaxAbs(s.y, s.z) : (axis == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y));
  float r = Positive(c.radius() * across);
  float length = std::max(Positive(c.height() * s[axis]), 2.0f * r);
  float cylinder = length - 2.0f * r;
  if (axis == 0)
    out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
  else if (axis == 1)
    out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
  else
    out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
  out.center = ToBt(Vector3::Scale(c.center(), s));
  out.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
  out.innerRadius = r;
  return out;
}

// Whether the points are the corners of their bounding box and nothing else, each corner at
// least once: the hull is that box.
bool IsBoxCorners(const std::vector<btVector3>& points, const btVector3& lo, const btVector3& hi) {
  unsigned seen = 0;
  for (const btVector3& p : points) {
    unsigned corner = 0;
    for (int i = 0; i < 3; ++i) {
      if (p[i] == hi[i])
        corner |= 1u << i;
      else if (p[i] != lo[i])
        return false;
    }
    seen |= 1u << corner;
  }
  return seen == 0xffu;
}

const std::vector<Vector3> kUnitCube = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                        {0.5f, 0.5f, -0.5f},   {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                        {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};

// Kept between builds: a prop's pieces each build one as it breaks, in play.
std::vector<btVector3>& ScaledPoints() {
  static thread_local std::vector<btVector3> scaled;
  return scaled;
}

BuiltShape MeshShape(const MeshCollider& c, Vector3 s) {
  const std::vector<Vector3>& points = c.vertices().empty() ? kUnitCube : c.vertices();
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  std::vector<btVector3>& scaled = ScaledPoints();
  scaled.clear();
  scaled.reserve(points.size());
  for (Vector3 p : points) {
    btVector3 q = ToBt(Vector3::Scale(p, s));
    if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || !std::isfinite(q.z())) continue;
    scaled.push_back(q);
    lo.setMin(q);
    hi.setMax(q);
  }
  BuiltShape out;
  if (scaled.empty()) scaled.push_back(lo = hi = btVector3(0, 0, 0));
  btVector3 mid = (lo + hi) * 0.5f;
  // A box-shaped mesh (the default cube, a crate's pieces) is simulated as the box it is:
  // Bullet's box-box test finds a whole face of contacts at once where a general hull gathers
  // them one per step, so piles settle and sleep sooner, at a fraction of the cost.
  if (IsBoxCorners(scaled, lo, hi)) {
    btVector3 half = (hi - lo) * 0.5f;
    for (int i = 0; i < 3; ++i) half[i] = Positive(half[i]);
    return Box(half, mid);
  }
  auto hull = std::make_unique<btConvexHullShape>();
  for (const btVector3& q : scaled) hull->addPoint(q - mid, false);
  hull->recalcLocalAabb();
  hull->setMargin(kHullMargin);
  out.shape = std::move(hull);
  // The hull's centre stands for its centre of mass, its box for its volume.
  out.center = mid;
  btVector3 extent = hi - lo;
  out.volume = Positive(extent.x()) * Positive(extent.y()) * Positive(extent.z());
  out.innerRadius = 0.5f * std::max(kMinExtent, std::min({extent.x(), extent.y(), extent.z()}));
  return out;
}

}  // namespace

void ReserveShapeRoom() {
  constexpr size_t kPoints = 64;  // a broken prop's piece has a few dozen at most
  ScaledPoints().reserve(kPoints);
}

BuiltShape BuildShape(const Collider& collider, Vector3 scale) {
  if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) return BoxShape(*box, scale);
  if (auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) return SphereShape(*sphere, scale);
  if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) return CapsuleShape(*capsule, scale);
  return MeshShape(dynamic_cast<const MeshCollider&>(collider), scale);
}

MassProperties ComputeMassProperties(const std::vector<SolidPart>& parts) {
  MassProperties out;
  float total = 0.0f;
  btVector3 weighted(0, 0, 0);
  for (const SolidPart& p : parts) {
    total += p.shape->volume;
    weighted += p.placement.getOrigin() * p.shape->volume;
  }
  if (total <= 0.0f) return out;
  out.centerOfMass = weighted / total;
  btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (const SolidPart& p : parts) {
    float m = p.shape->volume / total;
    btVector3 local;
    p.shape->shape->calculateLocalInertia(m, local);
    const btMatrix3x3& r = p.placement.getBasis();
    btMatrix3x3 rotated = r.scaled(local) * r.transpose();
    // Parallel axes: m * (|d|^2 * E - d * d^T).
    btVector3 d = p.placement.getOrigin() - out.centerOfMass;
    btScalar dd = d.length2();
    btMatrix3x3 shift(dd - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), dd - d.y() * d.y(),
                      -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), dd - d.z() * d.z());
    for (int i = 0; i < 3; ++i) sum[i] += rotated[i] + shift[i] * m;
  }
  out.unitInertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
  out.unitTensor = sum;
  return out;
}

}  // namespace kb::physics_detail
