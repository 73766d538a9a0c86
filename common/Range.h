#pragma once
// A span of floats to draw random values from (durations of the cash icons' moves).
#include "platform/engine.h"

struct Range {
  float min = 0.0f;
  float max = 0.0f;
  // Uniform between min and max, both ends included.
  float RandomInRange() const { return kb::Random::Range(min, max); }
};
const kb::StructInfo& DescribeStruct(const Range*);
