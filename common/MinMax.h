#pragma once
// Value ranges of the tuning data: a float range that blends and draws between its ends, and
// plain float and integer ranges that only draw.
#include "platform/engine/schema.h"

// A float range that blends: the gun's vertical fire force and its spin.
struct MinMax {
  float min = 0.0f;
  float max = 0.0f;

  // min at t <= 0, max at t >= 1.
  float Lerped(float lerpValue) const;
  // max at t <= 0, min at t >= 1.
  float ReverseLerped(float lerpValue) const;
  // Uniform in [min, max], both ends included.
  float Random() const;
};
const kb::StructInfo& DescribeStruct(const MinMax*);

struct MinMaxFloat {
  float min = 0.0f;
  float max = 0.0f;

  // Uniform in [min, max], both ends included.
  float Random() const;
};
const kb::StructInfo& DescribeStruct(const MinMaxFloat*);

struct MinMaxInt {
  int min = 0;
  int max = 0;

  // Uniform in [min, max], both ends included (for max below the largest int). An inverted range
  // (min > max) draws from the engine's integer range all the same and logs an engine error.
  int Random() const;
};
const kb::StructInfo& DescribeStruct(const MinMaxInt*);
