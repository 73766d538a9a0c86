#pragma once
// One block of the finish line's stack, as authored on the ending block.
#include "platform/engine/schema.h"
#include "platform/graphics.h"

struct MultiplierBlock {
  kb::Material material;          // every mesh of the block is drawn with it
  int multiplier = 1;             // the reward multiplier, and the label's number
  float height = 1.0f;            // the block's height in the stack (scale of its bar along up)
  float multiplyFontSize = 1.0f;  // font size of the label
};
const kb::StructInfo& DescribeStruct(const MultiplierBlock*);
