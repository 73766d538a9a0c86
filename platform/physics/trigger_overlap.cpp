#include "platform/physics/trigger_overlap.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/physics/world_impl.h"

namespace kb::physics_detail {
namespace {

// Boxes (whole, margin included) that come within `gap` of each other along one of the 15
// separating axes of two boxes: their faces' normals and the crossings of their edges.
bool BoxesWithin(const btBoxShape& boxA, const btTransform& a, const btBoxShape& boxB, const btTransform& b,
                 btScalar gap) {
  const btVector3 ha = boxA.getHalfExtentsWithMargin(), hb = boxB.getHalfExtentsWithMargin();
  const btMatrix3x3 r = a.getBasis().transposeTimes(b.getBasis());  // B's axes in A's frame
  const btVector3 t = (b.getOrigin() - a.getOrigin()) * a.getBasis();
  btMatrix3x3 abs;
  constexpr btScalar kParallel = 1e-6f;  // keeps edge crossings of parallel edges from vanishing
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) abs[i][j] = std::fabs(r[i][j]) + kParallel;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(t[i]) > ha[i] + hb.dot(abs[i]) + gap) return false;
  for (int j = 0; j < 3; ++j) {
    const btScalar reachA = ha[0] * abs[0][j] + ha[1] * abs[1][j] + ha[2] * abs[2][j];
    const btScalar along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(along) > reachA + hb[j] + gap) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar reachA = ha[i1] * abs[i2][j] + ha[i2] * abs[i1][j];
      const btScalar reachB = hb[j1] * abs[i][j2] + hb[j2] * abs[i][j1];
      const btScalar along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      const btScalar length = std::sqrt(std::max(btScalar(0), 1 - r[i][j] * r[i][j]));
      if (std::fabs(along) > reachA + reachB + gap * length) return false;
    }
  }
  return true;
}

// A sphere (margin included: a sphere's margin is its radius) within `gap` of a whole box.
bool SphereWithinBox(const btSphereShape& sphere, const btTransform& s, const btBoxShape& box,
                     const btTransform& b, btScalar gap) {
  const btVector3 h = box.getHalfExtentsWithMargin();
  const btVector3 c = b.invXform(s.getOrigin());
  btVector3 outside(0, 0, 0);
  for (int i = 0; i < 3; ++i) outside[i] = std::max(btScalar(0), std::fabs(c[i]) - h[i]);
  const btScalar reach = sphere.getRadius() + gap;
  return outside.length2() <= reach * reach;
}

// Squared distance from the segment [p, q] to the box [-h, h], all in the box's frame. Along the
// segment it is convex and quadratic between the points where a coordinate crosses a face's
// plane: the least of each piece's own least value is the answer.
btScalar SegmentBoxDistance2(const btVector3& p, const btVector3& q, const btVector3& h) {
  const btVector3 d = q - p;
  btScalar cuts[8] = {0};
  int n = 1;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) continue;
    for (const btScalar face : {-h[i], h[i]}) {
      const btScalar t = (face - p[i]) / d[i];
      if (!(t > 0 && t < 1)) continue;
      int at = n++;  // kept in order as they come: at most six
      for (; cuts[at - 1] > t; --at) cuts[at] = cuts[at - 1];
      cuts[at] = t;
    }
  }
  cuts[n++] = 1;
  auto outside2 = [&](btScalar t) {
    btScalar sum = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = p[i] + t * d[i];
      const btScalar out = std::max(btScalar(0), std::fabs(x) - h[i]);
      sum += out * out;
    }
    return sum;
  };
  btScalar best = outside2(0);
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar a = cuts[k], b = cuts[k + 1];
    const btScalar mid = (a + b) * btScalar(0.5);
    // On this piece each coordinate stays on one side of its faces: the distance's square is
    // a t² + b t + c over the coordinates beyond a face.
    btScalar quadratic = 0, linear = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = p[i] + mid * d[i];
      if (std::fabs(x) <= h[i]) continue;
      const btScalar face = x > 0 ? h[i] : -h[i];
      quadratic += d[i] * d[i];
      linear += 2 * d[i] * (p[i] - face);
    }
    const btScalar t = quadratic > 0 ? std::clamp(-linear / (2 * quadratic), a, b) : a;
    best = std::min({best, outside2(t), outside2(b)});
  }
  return best;
}

// How far either way of a distance test's edge another test decides: the general test finds the
// distance to within a few millionths, and a pair on the edge must come out as it does.
constexpr btScalar kUndecidedBand = 2e-3f;

// A capsule against a box as the general test sees them: the capsule is its core segment
// rounded by its radius, the box its core (the half extents less the margin) rounded by the
// margin. They touch when the cores come within both roundings and `gap`.
Touch CapsuleBoxTouch(const btCapsuleShape& capsule, const btTransform& c, const btBoxShape& box,
                      const btTransform& b, btScalar gap) {
  // Two shapes on one centre are a case of the general test's own: it decides those.
  if (c.getOrigin() == b.getOrigin()) return Touch::Unknown;
  const btTransform local = b.inverseTimes(c);
  const btVector3 half = local.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
  const btVector3 p = local.getOrigin() + half, q = local.getOrigin() - half;
  const btVector3 core = box.getHalfExtentsWithoutMargin();
  // Both ends within the core (a limb inside a character's volume): so is all between, and the
  // distance is the 0 the piecewise search below would find.
  const auto within = [&](const btVector3& v) {
    return std::fabs(v[0]) <= core[0] && std::fabs(v[1]) <= core[1] && std::fabs(v[2]) <= core[2];
  };
  const btScalar distance = within(p) && within(q) ? btScalar(0) : std::sqrt(SegmentBoxDistance2(p, q, core));
  const btScalar reach = capsule.getMargin() + box.getMargin() + gap;
  if (distance < reach - kUndecidedBand) return Touch::Yes;
  if (distance > reach + kUndecidedBand) return Touch::No;
  return Touch::Unknown;
}

// Shapes that overlap: one point between their centres is all a trigger needs to hear of it.
class OverlapIsEnough final : public btConvexPenetrationDepthSolver {
 public:
  bool calcPenDepth(btSimplexSolverInterface&, const btConvexShape*, const btConvexShape*,
                    const btTransform& a, const btTransform& b, btVector3& v, btVector3& pa, btVector3& pb,
                    btIDebugDraw*) override {
    pa = a.getOrigin();
    pb = b.getOrigin();
    v = pb - pa;
    return true;
  }
};

}  // namespace

Touch DirectTest(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                 const btTransform& tb, btScalar gap) {
  const int ka = a->getShapeType(), kb = b->getShapeType();
  if (ka == BOX_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE)
    return BoxesWithin(*static_cast<const btBoxShape*>(a), ta, *static_cast<const btBoxShape*>(b), tb, gap)
               ? Touch::Yes
               : Touch::No;
  if (ka == SPHERE_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE)
    return SphereWithinBox(*static_cast<const btSphereShape*>(a), ta, *static_cast<const btBoxShape*>(b), tb,
                           gap)
               ? Touch::Yes
               : Touch::No;
  if (ka == BOX_SHAPE_PROXYTYPE && kb == SPHERE_SHAPE_PROXYTYPE)
    return SphereWithinBox(*static_cast<const btSphereShape*>(b), tb, *static_cast<const btBoxShape*>(a), ta,
                           gap)
               ? Touch::Yes
               : Touch::No;
  if (ka == CAPSULE_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE)
    return CapsuleBoxTouch(*static_cast<const btCapsuleShape*>(a), ta, *static_cast<const btBoxShape*>(b), tb,
                           gap);
  if (ka == BOX_SHAPE_PROXYTYPE && kb == CAPSULE_SHAPE_PROXYTYPE)
    return CapsuleBoxTouch(*static_cast<const btCapsuleShape*>(b), tb, *static_cast<const btBoxShape*>(a), ta,
                           gap);
  return Touch::Unknown;
}

void GeneralTest(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                 btScalar gap, btDiscreteCollisionDetectorInterface::Result& out) {
  btVoronoiSimplexSolver simplex;
  OverlapIsEnough depth;
  btGjkPairDetector gjk(&a, &b, &simplex, &depth);
  btGjkPairDetector::ClosestPointInput input;
  const btScalar reach = a.getMargin() + b.getMargin() + gap;
  input.m_maximumDistanceSquared = reach * reach;
  input.m_transformA = ta;
  input.m_transformB = tb;
  gjk.getClosestPoints(input, out, nullptr);
}

namespace {

// The manifold holds one point while the shapes touch (within the contact threshold, as for any
// pair) and none once they part: it is cleared before each test, so nothing stale lingers. Only
// this algorithm writes it (a trigger's manifold never reaches the solver), so a test skipped
// because neither side changed leaves it exactly as a test run again would.
class TriggerOverlapAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                          const btCollisionObjectWrapper* b)
      : btActivatingCollisionAlgorithm(ci, a, b),
        _manifold(m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject())) {}

  ~TriggerOverlapAlgorithm() override {
    if (_manifold) m_dispatcher->releaseManifold(_manifold);
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo&, btManifoldResult* result) override {
    const btTransform& ta = a->getWorldTransform();
    const btTransform& tb = b->getWorldTransform();
    // The same shapes at the very same places as at the last test (a step between two frames,
    // or a resting pair): the test would give the same answer and leave the manifold as it is.
    if (_tested && SameInputs(a, b)) return;
    Remember(a, b);
    result->setPersistentManifold(_manifold);
    _manifold->clearManifold();
    switch (DirectTest(a->getCollisionShape(), ta, b->getCollisionShape(), tb,
                       _manifold->getContactBreakingThreshold())) {
      case Touch::Yes: {
        // One point, on B, facing A: where and how deep does not matter to a trigger.
        btVector3 normal = ta.getOrigin() - tb.getOrigin();
        normal = normal.fuzzyZero() ? btVector3(0, 1, 0) : normal.normalized();
        result->addContactPoint(normal, tb.getOrigin(), 0);
        return;
      }
      case Touch::No:
        return;
      case Touch::Unknown:
        break;
    }
    GeneralTest(*static_cast<const btConvexShape*>(a->getCollisionShape()), ta,
                *static_cast<const btConvexShape*>(b->getCollisionShape()), tb,
                _manifold->getContactBreakingThreshold(), *result);
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& out) override {
    if (_manifold) out.push_back(_manifold);
  }

 private:
  // Compared as bits: a value that merely compares equal (-0 and +0) is tested again.
  bool SameInputs(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) const {
    return a->getCollisionShape() == _shapeA && b->getCollisionShape() == _shapeB &&
           std::memcmp(&a->getWorldTransform(), _placeA, sizeof _placeA) == 0 &&
           std::memcmp(&b->getWorldTransform(), _placeB, sizeof _placeB) == 0;
  }
  void Remember(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
    _tested = true;
    _shapeA = a->getCollisionShape();
    _shapeB = b->getCollisionShape();
    std::memcpy(_placeA, &a->getWorldTransform(), sizeof _placeA);
    std::memcpy(_placeB, &b->getWorldTransform(), sizeof _placeB);
  }

  btPersistentManifold* _manifold;
  bool _tested = false;
  const btCollisionShape* _shapeA = nullptr;
  const btCollisionShape* _shapeB = nullptr;
  unsigned char _placeA[sizeof(btTransform)];
  unsigned char _placeB[sizeof(btTransform)];
};

bool IsTrigger(const btCollisionObjectWrapper* w) {
  return !w->getCollisionObject()->hasContactResponse();
}

}  // namespace

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* a, const btCollisionObject* b) {
  _world.Disturb();
  _world.MarkChanged(a);
  _world.MarkChanged(b);
  return btCollisionDispatcher::getNewManifold(a, b);
}

void Dispatcher::releaseManifold(btPersistentManifold* manifold) {
  _world.Disturb();
  _world.MarkChanged(manifold->getBody0());
  _world.MarkChanged(manifold->getBody1());
  btCollisionDispatcher::releaseManifold(manifold);
}

int TriggerAlgorithmSize() {
  return static_cast<int>(sizeof(TriggerOverlapAlgorithm));
}

btCollisionAlgorithm* Dispatcher::findAlgorithm(const btCollisionObjectWrapper* a,
                                                const btCollisionObjectWrapper* b,
                                                btPersistentManifold* sharedManifold,
                                                ebtDispatcherQueryType queryType) {
  // A compound's children share one manifold: those pairs keep the general path.
  if (queryType == BT_CONTACT_POINT_ALGORITHMS && !sharedManifold && (IsTrigger(a) || IsTrigger(b)) &&
      a->getCollisionShape()->isConvex() && b->getCollisionShape()->isConvex()) {
    btCollisionAlgorithmConstructionInfo ci;
    ci.m_dispatcher1 = this;
    void* memory = allocateCollisionAlgorithm(sizeof(TriggerOverlapAlgorithm));
    return new (memory) TriggerOverlapAlgorithm(ci, a, b);
  }
  return btCollisionDispatcher::findAlgorithm(a, b, sharedManifold, queryType);
}

}  // namespace kb::physics_detail
