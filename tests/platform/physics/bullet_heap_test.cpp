// Bullet's heap: blocks of every size Bullet asks for come out of the pool, aligned as asked, and
// a freed block is handed out again rather than more memory taken; a real world's steps and its
// teardown go through it.
#include "platform/physics/bullet_heap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "physics_fixture.h"

namespace kb::physics_detail {
namespace {

TEST(BulletHeap, HandsOutAlignedBlocksOfEverySizeAndTakesFreedOnesBackFirst) {
  ASSERT_TRUE(BulletHeapInstalled());
  for (const size_t size :
       {size_t{1}, size_t{16}, size_t{17}, size_t{256}, size_t{257}, size_t{5000}, size_t{3} << 20}) {
    void* a = BulletHeapAllocate(size, 16);
    ASSERT_NE(a, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u) << size;
    std::memset(a, 0xab, size);  // all of it is the block's
    void* b = BulletHeapAllocate(size, 16);
    EXPECT_NE(a, b) << size;
    BulletHeapFree(a);
    const BulletHeapStats before = BulletHeapStatsNow();
    void* again = BulletHeapAllocate(size, 16);
    EXPECT_EQ(again, a) << size << ": a freed block of the same size is handed out again";
    EXPECT_EQ(BulletHeapStatsNow().bytesCarved, before.bytesCarved) << size;
    BulletHeapFree(again);
    BulletHeapFree(b);
  }
  BulletHeapFree(nullptr);
}

TEST(BulletHeap, ServesAlignmentsBeyondItsOwnFromTheSystem) {
  const BulletHeapStats before = BulletHeapStatsNow();
  void* wide = BulletHeapAllocate(100, 64);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
  EXPECT_EQ(BulletHeapStatsNow().fromSystem, before.fromSystem + 1);
  BulletHeapFree(wide);
}

// Worlds on several threads (tests, the level check) share the one pool: no block is handed to
// two threads at once. Each thread fills its blocks with its own mark and finds it unchanged.
TEST(BulletHeap, ThreadsTakingAndGivingBackAtOnceNeverShareABlock) {
  constexpr int kThreads = 4, kRounds = 20000, kHeld = 8;
  std::atomic<int> spoilt{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &spoilt] {
      unsigned char* held[kHeld] = {};
      for (int round = 0; round < kRounds; ++round) {
        const int k = round % kHeld;
        if (held[k]) {
          for (int i = 0; i < 48; ++i)
            if (held[k][i] != t + 1) ++spoilt;
          BulletHeapFree(held[k]);
        }
        held[k] = static_cast<unsigned char*>(BulletHeapAllocate(48, 16));
        std::memset(held[k], t + 1, 48);
      }
      for (unsigned char* block : held) BulletHeapFree(block);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(spoilt.load(), 0);
}

class BulletHeapInPlay : public kb::testing::PhysicsFixture {};

// Bodies dropped on the ground, stepped, removed and added again: once the first round has
// grown Bullet's lists, the pool serves the later rounds from what the earlier ones freed.
TEST_F(BulletHeapInPlay, ARoundOfBodiesLikeTheLastTakesNoNewMemory) {
  Ground();
  auto round = [&] {
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 20; ++i)
      boxes.push_back(&DynamicBox("Box", {0.3f * static_cast<float>(i), 1, 0}).gameObject());
    Steps(30);
    for (GameObject* box : boxes) Object::DestroyImmediate(*box);
    Steps(2);
  };
  round();
  round();
  const BulletHeapStats before = BulletHeapStatsNow();
  round();
  const BulletHeapStats after = BulletHeapStatsNow();
  EXPECT_GT(after.allocations, before.allocations) << "Bullet allocated nothing: the pool is not in use";
  EXPECT_EQ(after.bytesCarved, before.bytesCarved);
  EXPECT_EQ(after.fromSystem, before.fromSystem);
}

}  // namespace
}  // namespace kb::physics_detail
