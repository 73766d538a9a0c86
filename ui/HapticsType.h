#pragma once
#include <cstdint>

#include "platform/engine/schema.h"

// Kinds of vibration: Short lasts the caller's intensity in milliseconds and starts the
// cooldown; Medium (50 ms) and Heavy (60 ms) start none.
enum class HapticsType : int32_t { Short = 0, Medium = 1, Heavy = 2 };
const kb::EnumInfo& DescribeEnum(HapticsType);
