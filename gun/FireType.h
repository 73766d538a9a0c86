#pragma once
#include <cstdint>

#include "platform/engine/schema.h"

// How taps become shots.
enum class FireType : int32_t {
  Single = 0,  // one shot per tap
  Burst = 1,   // one tap fires firesPerBurst shots, one fire delay apart
  Auto = 2,    // a shot every fire delay while the finger stays down
};
const kb::EnumInfo& DescribeEnum(FireType);
