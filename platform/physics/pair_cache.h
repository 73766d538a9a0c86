#pragma once
// Bullet's cache of overlapping pairs, with each object's own pairs listed. Bullet removes an
// object by a walk over every pair of the world, twice (to drop the pair's narrow phase, then
// the pair): tearing down a course object by object took time in the square of its size. Here
// the walks take only the object's own pairs, in the order the full walk meets them, so that
// narrow phases, manifolds and pairs go exactly as they did.
#include <btBulletCollisionCommon.h>

#include <cstdint>

namespace kb::physics_detail {

class PairCache final : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  // Every pair added or removed counts one up here.
  void CountChangesIn(uint64_t* changes) { _changes = changes; }

 private:
  // Where pair i sits in the lists of its two proxies.
  struct Link {
    int at0 = -1, at1 = -1;
  };
  static btAlignedObjectArray<int>* ListOf(const btBroadphaseProxy* proxy);
  void Unlist(const btBroadphaseProxy* proxy, int at);
  void SortedPairsOf(const btBroadphaseProxy* proxy);  // into _found, ascending

  btAlignedObjectArray<Link> _links;  // by pair, as the pairs are kept
  btAlignedObjectArray<int> _found;
  // Off for good once an object without a list takes part: the full walks then, as Bullet's.
  bool _listing = true;
  uint64_t* _changes = nullptr;
  void Count() {
    if (_changes) ++*_changes;
  }
};

}  // namespace kb::physics_detail
