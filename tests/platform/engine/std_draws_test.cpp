// Our mappings of a generator's draws give what GCC's standard library gives, number for number
// and draw for draw, over many ranges and seeds: the desktop's recorded results (the simulated
// ad network's picks, the level check's playing styles) stay as they were with them.
#include "platform/engine/std_draws.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace kb {
namespace {

#ifdef __GLIBCXX__

constexpr int kSeeds = 40;
constexpr int kDraws = 500;

template <class Int>
void ExpectSameAsTheLibrary(Int low, Int high) {
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    std::mt19937 ours(seed), theirs(seed);
    std::uniform_int_distribution<Int> library(low, high);
    for (int i = 0; i < kDraws; ++i) {
      const Int expected = library(theirs);
      const Int got = DrawBetween(ours, low, high);
      if (got != expected) {
        ADD_FAILURE() << "[" << low << ", " << high << "] seed " << seed << " draw " << i << ": " << got
                      << " instead of " << expected;
        return;
      }
    }
    EXPECT_EQ(ours, theirs) << "a different number of draws was taken, seed " << seed;
  }
}

TEST(StdDraws, WholeNumbersAsTheLibraryMapsThem) {
  ExpectSameAsTheLibrary<int>(0, 0);
  ExpectSameAsTheLibrary<int>(0, 1);
  ExpectSameAsTheLibrary<int>(4, 16);
  ExpectSameAsTheLibrary<int>(10, 40);
  ExpectSameAsTheLibrary<int>(-5, 5);
  ExpectSameAsTheLibrary<int>(-1000000, 7);
  ExpectSameAsTheLibrary<int>(0, (1 << 30) + 12345);  // many draws thrown away
  ExpectSameAsTheLibrary<int>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  ExpectSameAsTheLibrary<size_t>(0, 6);
  ExpectSameAsTheLibrary<size_t>(0, 2);
  ExpectSameAsTheLibrary<size_t>(3, 0xFFFFFFFEull);
  ExpectSameAsTheLibrary<size_t>(0, 0xFFFFFFFFull);        // exactly one draw's range
  ExpectSameAsTheLibrary<size_t>(0, 0x100000000ull);       // just over: two draws and retries
  ExpectSameAsTheLibrary<uint64_t>(5, 0x123456789ABCull);  // wider than one draw
  ExpectSameAsTheLibrary<int64_t>(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
  ExpectSameAsTheLibrary<int16_t>(-300, 300);
  ExpectSameAsTheLibrary<unsigned>(7, 7);
}

// Every bound from 1 to 3000 once per seed: the retry threshold changes with each.
TEST(StdDraws, EveryBoundUpTo3000) {
  for (uint32_t seed : {1u, 7u, 99u}) {
    std::mt19937 ours(seed), theirs(seed);
    for (int top = 0; top < 3000; ++top) {
      const int expected = std::uniform_int_distribution<int>(0, top)(theirs);
      ASSERT_EQ(DrawBetween(ours, 0, top), expected) << "[0, " << top << "] seed " << seed;
    }
    EXPECT_EQ(ours, theirs);
  }
}

TEST(StdDraws, FloatsAsTheLibraryMapsThem) {
  struct Range {
    float low, high;
  };
  for (const Range r : {Range{0, 1}, Range{0.1f, 0.7f}, Range{1.5f, 5.5f}, Range{15, 45}, Range{-3, 3},
                        Range{6, 22}, Range{-1e6f, 1e-3f}}) {
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
      std::mt19937 ours(seed), theirs(seed);
      std::uniform_real_distribution<float> library(r.low, r.high);
      for (int i = 0; i < kDraws; ++i) {
        const float expected = library(theirs);
        const float got = DrawBetween(ours, r.low, r.high);
        ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected))
            << "[" << r.low << ", " << r.high << ") seed " << seed << " draw " << i;
      }
      EXPECT_EQ(ours, theirs);
    }
  }
}

// The draws at the very top, which round up to 2^32 as floats: the library keeps them below 1.
struct TopDraws {
  using result_type = uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xFFFFFFFFu; }
  result_type operator()() { return next--; }
  uint32_t next = 0xFFFFFFFFu;
};

TEST(StdDraws, TheTopDrawsStayBelowTheRangesEnd) {
  TopDraws ours, theirs;
  std::uniform_real_distribution<float> library(0.0f, 1.0f);
  for (int i = 0; i < 300; ++i) {
    const float expected = library(theirs);
    const float got = DrawBetween(ours, 0.0f, 1.0f);
    ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected)) << "draw " << i;
    ASSERT_LT(got, 1.0f);
  }
}

#else

TEST(StdDraws, ComparedWithGccsLibraryOnly) {
  GTEST_SKIP() << "these mappings are GCC's library's; this build has another";
}

#endif

}  // namespace
}  // namespace kb
