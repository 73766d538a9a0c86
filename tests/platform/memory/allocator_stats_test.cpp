// The allocator's figures follow real allocations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/memory.h"

namespace {

// Big enough to dwarf whatever else the process allocates meanwhile.
constexpr size_t kBlock = 64u << 20;

TEST(AllocatorStats, AllocatedAndReservedBytesRiseWithABlockAndFallWhenItGoes) {
  const uint64_t allocatedBefore = kb::Memory::allocatedBytes();
  const uint64_t reservedBefore = kb::Memory::reservedBytes();
  EXPECT_GE(reservedBefore, allocatedBefore) << "what is in use is held from the system";

  auto block = std::make_unique<char[]>(kBlock);
  std::memset(block.get(), 1, kBlock);  // touched, so no allocator can leave it out
  const uint64_t allocatedWith = kb::Memory::allocatedBytes();
  const uint64_t reservedWith = kb::Memory::reservedBytes();
  EXPECT_GE(allocatedWith, allocatedBefore + kBlock);
  EXPECT_GE(reservedWith, allocatedWith);
  EXPECT_EQ(block[kBlock - 1], 1);

  block.reset();
  EXPECT_LE(kb::Memory::allocatedBytes() + kBlock / 2, allocatedWith);
}

}  // namespace
