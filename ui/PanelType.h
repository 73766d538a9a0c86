#pragma once
#include <cstdint>

#include "platform/engine/schema.h"

// Kinds of modal panel: the no-connection notice pauses the game shortly after it opens.
enum class PanelType : int32_t { Settings = 0, NoInternetPanel = 1, LevelCompletePanel = 3 };
const kb::EnumInfo& DescribeEnum(PanelType);
