#pragma once
// The level catalogue, found by 0-based position.
#include <vector>

#include "game/Level.h"
#include "platform/engine.h"

class LevelsData_SO : public kb::DataAsset {
  KB_COMPONENT(LevelsData_SO)

 public:
  std::vector<Level> levels;

  // The entry at this index; an index outside the catalogue is logged and entry 0 is used.
  // An empty catalogue gives an empty level.
  Level FetchLevel(int levelNumber) const;
  // Development command: one level holding every kind in value order.
  void Test();
};
