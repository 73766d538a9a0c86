/*
 * Describes three range structs to the engine's schema under the field names min and max, and
 * implements their blends and random draws.
 */
#include "common/MinMax.h"

#include <algorithm>
#include <limits>

#include "platform/engine/log.h"
#include "platform/engine/random.h"

KB_STRUCT(MinMax, s) {
  s.Field("min", &MinMax::min);
  s.Field("max", &MinMax::max);
}
KB_STRUCT(MinMaxFloat, s) {
  s.Field("min", &MinMaxFloat::min);
  s.Field("max", &MinMaxFloat::max);
}
KB_STRUCT(MinMaxInt, s) {
  s.Field("min", &MinMaxInt::min);
  s.Field("max", &MinMaxInt::max);
}

// The clamp keeps the result between the ends: 2 to 6 at 0.25 gives 2 + 0.25 * 4 = 3, where
// ReverseLerped gives 5.
float MinMax::Lerped(float lerpValue) const {
  return min + std::clamp(lerpValue, 0.0f, 1.0f) * (max - min);
}

float MinMax::ReverseLerped(float lerpValue) const {
  return max + std::clamp(lerpValue, 0.0f, 1.0f) * (min - max);
}

float MinMax::Random() const {
  return kb::Random::Range(min, max);
}

float MinMaxFloat::Random() const {
  return kb::Random::Range(min, max);
}

int MinMaxInt::Random() const {
  // max + 1 would overflow at the top of the int range: there the top value is left out.
  const int end = max == std::numeric_limits<int>::max() ? max : max + 1;
  // The integer draw excludes its upper end, hence max + 1: a range of 1 to 3 asks for Range(1,
  // 4).
  const int value = kb::Random::Range(min, end);
  if (value > max) kb::Log::Error("...");
  return value;
}
