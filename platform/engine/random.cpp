#include "platform/engine/random.h"

#include <chrono>
#include <random>

namespace kb {

namespace {

struct RandomState {
  std::mt19937 engine{5489u};
  uint32_t seed = 5489u;
};

RandomState& State() {
  static RandomState state;
  return state;
}

}  // namespace

void Random::Seed(uint32_t seed) {
  State().seed = seed;
  State().engine.seed(seed);
}

void Random::SeedFromClock() {
  auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  Seed(static_cast<uint32_t>(ticks ^ (ticks >> 32)));
}

uint32_t Random::LastSeed() {
  return State().seed;
}

uint32_t Random::NextUInt() {
  return static_cast<uint32_t>(State().engine());
}

// The mappings below are our own rather than the standard distributions, whose output differs
// between standard libraries: a seed must replay the same game everywhere.
float Random::value() {
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
  return min + (max - min) * value();
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>((NextUInt() * span) >> 32));
}

}  // namespace kb
