#pragma once
// Trigger volumes only ask whether something touches them, never where or how deep. Bullet's own
// narrow phase answers a shape lying deep inside a volume with a full penetration search (EPA)
// every step; a character's sight volume with broken pieces scattered through it paid that for
// each piece. The dispatcher here gives a pair with a trigger on either side a test that stops
// at "they overlap".
#include <btBulletDynamicsCommon.h>

namespace kb::physics_detail {

class Dispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                      btPersistentManifold* sharedManifold,
                                      ebtDispatcherQueryType queryType) override;
};

}  // namespace kb::physics_detail
