// The pair cache that lists each object's pairs keeps its pairs exactly as Bullet's own cache
// does, place for place, through additions, removals and the removal of everything an object
// touches (what taking an object out of the world does).
#include "platform/physics/pair_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/physics/world_impl.h"

namespace kb::physics_detail {
namespace {

// Runs one random sequence of additions and removals through Bullet's hashed pair cache and
// through PairCache, and compares the two pair arrays after each operation that was carried out.
// Both caches are handed the same proxies, so a pair can be compared by pointer. Each proxy points
// to a collision object whose user pointer is the tag of its ColliderSlot, and the pair lists
// counted at the end are kept in those slots.
struct Objects {
  explicit Objects(int n) {
    for (int i = 0; i < n; ++i) {
      slots.push_back(std::make_unique<ColliderSlot>());
      slots.back()->tag.collider = slots.back().get();
      objects.push_back(std::make_unique<btCollisionObject>());
      objects.back()->setUserPointer(&slots.back()->tag);
      proxies.push_back(std::make_unique<btBroadphaseProxy>(btVector3(0, 0, 0), btVector3(1, 1, 1),
                                                            objects.back().get(), -1, -1));
      // Ids stay distinct because 37 and n share no factor: with n = 40 the first three are 100,
      // 137 and 134.
      proxies.back()->m_uniqueId = 100 + (i * 37) % n;  // not in the order they were made
    }
  }
  btBroadphaseProxy* operator[](size_t i) const { return proxies[i].get(); }
  // Held by pointer so that the addresses the tags, objects and proxies store stay valid while the
  // vectors grow.
  std::vector<std::unique_ptr<ColliderSlot>> slots;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btBroadphaseProxy>> proxies;
};

void ExpectSamePairs(btHashedOverlappingPairCache& bullets, btHashedOverlappingPairCache& ours, int op) {
  ASSERT_EQ(bullets.getNumOverlappingPairs(), ours.getNumOverlappingPairs()) << "after operation " << op;
  for (int i = 0; i < bullets.getNumOverlappingPairs(); ++i) {
    const btBroadphasePair& a = bullets.getOverlappingPairArray()[i];
    const btBroadphasePair& b = ours.getOverlappingPairArray()[i];
    ASSERT_TRUE(a.m_pProxy0 == b.m_pProxy0 && a.m_pProxy1 == b.m_pProxy1)
        << "pair " << i << ", operation " << op;
  }
}

TEST(PairCache, KeepsEveryPairInBulletsPlaceThroughAddsAndRemovals) {
  constexpr int kObjects = 40;
  Objects objects(kObjects);
  btHashedOverlappingPairCache bullets;
  PairCache ours;
  std::mt19937 rng(11);
  auto any = [&] { return objects[rng() % kObjects]; };
  for (int op = 0; op < 6000; ++op) {
    const unsigned what = rng() % 10;
    if (what < 6) {
      btBroadphaseProxy* a = any();
      btBroadphaseProxy* b = any();
      if (a == b) continue;
      // With 780 possible pairs, a pick is often a pair already held, in either order, so repeated
      // additions are compared too.
      bullets.addOverlappingPair(a, b);
      ours.addOverlappingPair(a, b);
    } else if (what < 9) {
      if (bullets.getNumOverlappingPairs() == 0) continue;
      const btBroadphasePair& pair =
          bullets.getOverlappingPairArray()[static_cast<int>(rng() % bullets.getNumOverlappingPairs())];
      // Copied out first: pair refers into Bullet's own array, where a removal can move another
      // pair into that place.
      btBroadphaseProxy* a = pair.m_pProxy0;
      btBroadphaseProxy* b = pair.m_pProxy1;
      bullets.removeOverlappingPair(a, b, nullptr);
      ours.removeOverlappingPair(a, b, nullptr);
    } else {
      btBroadphaseProxy* gone = any();
      bullets.cleanProxyFromPairs(gone, nullptr);
      ours.cleanProxyFromPairs(gone, nullptr);
      bullets.removeOverlappingPairsContainingProxy(gone, nullptr);
      ours.removeOverlappingPairsContainingProxy(gone, nullptr);
    }
    ExpectSamePairs(bullets, ours, op);
    // A failed ASSERT in the helper leaves only the helper, so the loop has to stop itself.
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Every object's list holds just its pairs.
  int listed = 0;
  // A pair is listed under both of its objects, so 3 pairs make 6 entries.
  for (const auto& slot : objects.slots) listed += slot->pairs.size();
  EXPECT_EQ(listed, 2 * ours.getNumOverlappingPairs());
}

}  // namespace
}  // namespace kb::physics_detail
