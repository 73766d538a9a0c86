#pragma once
// Trigger volumes only ask whether something touches them, never where or how deep. Bullet's own
// narrow phase answers a shape lying deep inside a volume with a full penetration search (EPA)
// every step; a character's sight volume with broken pieces scattered through it paid that for
// each piece. The dispatcher here gives a pair with a trigger on either side a test that stops
// at "they overlap".
#include <BulletCollision/NarrowPhaseCollision/btDiscreteCollisionDetectorInterface.h>
#include <btBulletDynamicsCommon.h>

namespace kb::physics_detail {

// Whether two shapes so placed touch as a trigger hears it: within `gap` of each other (the
// contact threshold), margins included. Boxes against boxes or spheres, and capsules against
// boxes, have a direct test; any other pair, and a capsule and box within a hair of the edge,
// answer Unknown: the general test decides those.
enum class Touch { Yes, No, Unknown };
Touch DirectTest(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                 const btTransform& tb, btScalar gap);
// Bullet's general test (GJK), stopping at "they overlap": they touch when it gives `out` a point
// no further apart than `gap`.
void GeneralTest(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                 btScalar gap, btDiscreteCollisionDetectorInterface::Result& out);

// The room a trigger pair's algorithm needs in Bullet's pool of pair algorithms. Bullet sizes the
// pool's elements for its own algorithms and fills a smaller element without a word: in the
// browser build (4-byte pointers) its elements are smaller than this algorithm.
int TriggerAlgorithmSize();

struct WorldImpl;

// Also tells the world of every contact manifold it makes or releases (see ProxyTag::changedAt).
class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* configuration, WorldImpl& world)
      : btCollisionDispatcher(configuration), _world(world) {}
  btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;
  void releaseManifold(btPersistentManifold* manifold) override;
  btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                      btPersistentManifold* sharedManifold,
                                      ebtDispatcherQueryType queryType) override;

 private:
  WorldImpl& _world;
};

}  // namespace kb::physics_detail
