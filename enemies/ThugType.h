#pragma once
// The kinds of enemy character, by what they carry and how they meet the gun.
#include "platform/engine/schema.h"

enum class ThugType : int {
  Simple = 0,    // no reaction to the gun
  Shielded = 1,  // carries a shield; back to idle when it breaks
  WithBat = 2,   // swings when the gun comes close; disarmed when the bat breaks
  WithGun = 3,   // aims when the gun comes close
};

const kb::EnumInfo& DescribeEnum(ThugType);
