/*
 * Serves the level catalogue by position, falling back to the first entry for an unknown index,
 * and holds two authoring commands.
 */
#include "game/LevelsData_SO.h"

#include "common/Debugger.h"

KB_STRUCT(Level, s) {
  s.Field("levelNumber", &Level::levelNumber);
  s.Field("blockTypes", &Level::blockTypes, Level::kMostBlocks);
}

void Level::Repeat() {
  // The copy is needed because a vector cannot insert a range of its own elements.
  const std::vector<BlockType> once = blockTypes;
  blockTypes.insert(blockTypes.end(), once.begin(), once.end());
}

KB_REGISTER_AS(LevelsData_SO, kb::DataAsset, s) {
  s.Field("levels", &LevelsData_SO::levels);
  s.Operation("Test", &LevelsData_SO::Test);
}

Level LevelsData_SO::FetchLevel(int levelNumber) const {
  // A negative index would read outside the catalogue just as a too large one would.
  if (levelNumber < 0 || levelNumber >= static_cast<int>(levels.size())) {
    AddOns::Debugger::LogStatus("Level Data doesn't contain Information for Level number : " +
                                std::to_string(levelNumber));
    levelNumber = 0;
  }
  // Checked after the fallback, since index 0 is itself out of range in an empty catalogue.
  if (levels.empty()) return Level{};
  return levels[static_cast<size_t>(levelNumber)];
}

// Replaces the whole catalogue. Course assembly swaps the listed Starting and Ending for ordinary
// blocks and adds its own, so 21 kinds make 23 blocks.
void LevelsData_SO::Test() {
  Level all;
  for (int kind = 0; kind < BlockTypeCount; ++kind) all.blockTypes.push_back(static_cast<BlockType>(kind));
  levels = {all};
}
