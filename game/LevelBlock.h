#pragma once
// One entry of the block catalogue: a kind, its template and its measured half length.
//
// Template contract: the root's origin is the block's centre on the course; among the root's
// direct children one is tagged "BlockScaler" and its local z scale is half the block's length.
// The marker is only there to be measured: placed copies lose it.
#include "game/BlockType.h"
#include "platform/engine.h"

struct LevelBlock {
  BlockType blockType = BlockType::Starting;
  kb::Ref<kb::GameObject> blockPrefab;
  float halfBlockLength = 0.0f;  // overwritten by ReadBlockLength

  // Half length from the first "BlockScaler" child of the template; 0 (and a development log
  // line) when there is none.
  void ReadBlockLength();
};

const kb::StructInfo& DescribeStruct(const LevelBlock*);

inline constexpr const char* BlockScalerTag = "BlockScaler";
