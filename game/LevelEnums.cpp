/*
 * Ties the level states and block kinds to their names for the engine's schema; names and numbers
 * here must stay in step with the enum declarations.
 */
#include "game/BlockType.h"
#include "game/LevelState.h"

KB_ENUM(LevelState, {"ToBeStarted", 0}, {"InPlay", 1}, {"Ended", 2}, {"Failed", 3})

KB_ENUM(BlockType, {"Starting", 0}, {"EB1_L1_H1", 1}, {"EB1_L1_H2", 2}, {"EB1_L1_H3", 3}, {"EB1_L2_H1", 4},
        {"EB1_L2_H2", 5}, {"EB1_L2_H3", 6}, {"EB1_L3_H1", 7}, {"EB1_L3_H2", 8}, {"EB1_L3_H3", 9},
        {"CB1_L1_H1", 10}, {"CB1_L1_H2", 11}, {"CB1_L1_H3", 12}, {"GB1_L1_H1", 13}, {"GB1_L1_H2", 14},
        {"GB1_L2_H1", 15}, {"GB1_L2_H2", 16}, {"BB1_L1_H1", 17}, {"BB1_L1_H2", 18}, {"BB1_L1_H3", 19},
        {"Ending", 20})

std::string BlockTypeName(BlockType type) {
  const int value = static_cast<int>(type);
  const std::string* name = DescribeEnum(type).NameOf(value);
  // Value 5 gives "EB1_L2_H2"; 21 has no entry and gives "21".
  return name ? *name : std::to_string(value);
}
