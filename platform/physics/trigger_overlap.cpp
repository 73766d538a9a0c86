#include "platform/physics/trigger_overlap.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <new>

namespace kb::physics_detail {
namespace {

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

// The manifold holds one point while the shapes touch (within the contact threshold, as for any
// pair) and none once they part: it is cleared before each test, so nothing stale lingers.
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
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    result->setPersistentManifold(_manifold);
    _manifold->clearManifold();
    const auto* shapeA = static_cast<const btConvexShape*>(a->getCollisionShape());
    const auto* shapeB = static_cast<const btConvexShape*>(b->getCollisionShape());
    btVoronoiSimplexSolver simplex;
    OverlapIsEnough depth;
    btGjkPairDetector gjk(shapeA, shapeB, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    const btScalar reach =
        shapeA->getMargin() + shapeB->getMargin() + _manifold->getContactBreakingThreshold();
    input.m_maximumDistanceSquared = reach * reach;
    input.m_transformA = a->getWorldTransform();
    input.m_transformB = b->getWorldTransform();
    gjk.getClosestPoints(input, *result, info.m_debugDraw);
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& out) override {
    if (_manifold) out.push_back(_manifold);
  }

 private:
  btPersistentManifold* _manifold;
};

bool IsTrigger(const btCollisionObjectWrapper* w) {
  return !w->getCollisionObject()->hasContactResponse();
}

}  // namespace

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
