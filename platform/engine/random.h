#pragma once
// The shared random generator. Seeded from the command line for repeatable runs,
// from the clock otherwise. Main thread only.
#include <cstdint>

namespace kb {

class Random {
 public:
  static void Seed(uint32_t seed);
  static void SeedFromClock();
  static uint32_t LastSeed();
  // [min, max] for floats, [min, max) for integers (max > min), as game designers expect.
  static float Range(float min, float max);
  static int Range(int min, int max);
  // [0, 1].
  static float value();
  static uint32_t NextUInt();
};

}  // namespace kb
