#pragma once
// The block catalogue: a template and a length for every kind of block.
#include <vector>

#include "game/LevelBlock.h"
#include "platform/engine.h"

class LevelBlocks_SO : public kb::DataAsset {
  KB_COMPONENT(LevelBlocks_SO)

 public:
  std::vector<LevelBlock> levelBlocks;

  // Measures every entry in place, in array order.
  void ReadAllBlocksLengths();
  // The first entry of this kind; without one, a development log line and an empty record.
  LevelBlock FetchLevelBlock(BlockType blockType) const;
  // Development command: one template-less entry per kind, in value order.
  void AddAllTypes();
};
