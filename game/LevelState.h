#pragma once
// The four moments of a level, in the order a level normally passes through them.
#include "platform/engine/schema.h"

enum class LevelState : int {
  ToBeStarted = 0,  // assembled, waiting for the player to start
  InPlay = 1,       // started; the gun fires on taps
  Ended = 2,        // a multiplier block was hit: won
  Failed = 3,       // the gun fell below the course while in play
};

const kb::EnumInfo& DescribeEnum(LevelState);
