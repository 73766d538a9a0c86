#include "platform/physics/pair_cache.h"

#include "platform/physics/world_impl.h"

namespace kb::physics_detail {

btAlignedObjectArray<int>* PairCache::ListOf(const btBroadphaseProxy* proxy) {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  auto* tag = object ? static_cast<ProxyTag*>(object->getUserPointer()) : nullptr;
  if (!tag) return nullptr;
  return tag->body ? &tag->body->pairs : &tag->collider->pairs;
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  Count();
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
  if (!_listing || getNumOverlappingPairs() == before) return pair;
  btAlignedObjectArray<int>* list0 = ListOf(pair->m_pProxy0);
  btAlignedObjectArray<int>* list1 = ListOf(pair->m_pProxy1);
  if (!list0 || !list1 || _links.size() != before) {
    _listing = false;
    return pair;
  }
  // A new pair goes at the end.
  _links.push_back(Link{list0->size(), list1->size()});
  list0->push_back(before);
  list1->push_back(before);
  return pair;
}

// Takes entry `at` out of the proxy's list; the list's last entry takes its place.
void PairCache::Unlist(const btBroadphaseProxy* proxy, int at) {
  btAlignedObjectArray<int>& list = *ListOf(proxy);
  const int moved = list[list.size() - 1];
  list[at] = moved;
  list.pop_back();
  if (at == list.size()) return;
  Link& link = _links[moved];
  (getOverlappingPairArray()[moved].m_pProxy0 == proxy ? link.at0 : link.at1) = at;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
  Count();
  btBroadphasePair* pair = _listing ? findPair(a, b) : nullptr;
  if (!pair) return btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  const int at = static_cast<int>(pair - &pairs[0]);
  const int last = pairs.size() - 1;
  Unlist(pair->m_pProxy0, _links[at].at0);
  Unlist(pair->m_pProxy1, _links[at].at1);
  const btBroadphaseProxy* last0 = pairs[last].m_pProxy0;
  const btBroadphaseProxy* last1 = pairs[last].m_pProxy1;
  void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
  // Bullet moved the last pair into the place of the one removed.
  if (at != last) {
    _links[at] = _links[last];
    (*ListOf(last0))[_links[at].at0] = at;
    (*ListOf(last1))[_links[at].at1] = at;
  }
  _links.pop_back();
  return info;
}

void PairCache::SortedPairsOf(const btBroadphaseProxy* proxy) {
  _found.copyFromArray(*ListOf(proxy));
  _found.quickSort([](int x, int y) { return x < y; });
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (!_listing || !ListOf(proxy)) {
    btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
    return;
  }
  // Bullet's walk drops the narrow phase of each of the proxy's pairs, in the pairs' order.
  SortedPairsOf(proxy);
  btBroadphasePairArray& pairs = getOverlappingPairArray();
  for (int k = 0; k < _found.size(); ++k) cleanOverlappingPair(pairs[_found[k]], dispatcher);
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (!_listing || !ListOf(proxy)) {
    btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
    return;
  }
  // Bullet's walk goes up the pairs, removing the proxy's; each removal moves the last pair into
  // the gap, and the walk looks at that place again. The proxy's pairs, in order, do the same:
  // when the last pair was one of them (the greatest), it is next, at the place just emptied.
  SortedPairsOf(proxy);
  int k = 0;
  while (k < _found.size()) {
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    const int at = _found[k];
    const int last = pairs.size() - 1;
    removeOverlappingPair(pairs[at].m_pProxy0, pairs[at].m_pProxy1, dispatcher);
    if (at != last && k < _found.size() - 1 && _found[_found.size() - 1] == last)
      _found.pop_back();
    else
      ++k;
  }
}

}  // namespace kb::physics_detail
