// The last step's contact points, read from the manifolds Bullet keeps between steps.
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"

namespace kb {

void PhysicsWorld::LastContactPoints(std::vector<Vector3>& out) const {
  const btCollisionDispatcher& dispatcher = _impl->dispatcher;
  for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    for (int p = 0; p < manifold->getNumContacts(); ++p)
      out.push_back(physics_detail::FromBt(manifold->getContactPoint(p).getPositionWorldOnA()));
  }
}

}  // namespace kb
