#pragma once
// One entry of the level catalogue: the level's own blocks in course order, without the
// starting and ending blocks that every course gets.
#include <cstddef>
#include <vector>

#include "game/BlockType.h"
#include "platform/engine/schema.h"

struct Level {
  // A level's own blocks, at most: a hundred times the longest shipped course, and short enough
  // that any level assembles at once.
  static constexpr size_t kMostBlocks = 1000;

  int levelNumber = 0;  // a label for the author; levels are found by position
  std::vector<BlockType> blockTypes;

  // Development command: the course twice over.
  void Repeat();
};

const kb::StructInfo& DescribeStruct(const Level*);
