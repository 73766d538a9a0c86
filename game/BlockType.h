#pragma once
// The kinds of course block. Only Starting and Ending mean something to the code; the others
// name block templates of the block catalogue.
#include <string>

#include "platform/engine/schema.h"

enum class BlockType : int {
  Starting = 0,
  EB1_L1_H1 = 1,
  EB1_L1_H2 = 2,
  EB1_L1_H3 = 3,
  EB1_L2_H1 = 4,
  EB1_L2_H2 = 5,
  EB1_L2_H3 = 6,
  EB1_L3_H1 = 7,
  EB1_L3_H2 = 8,
  EB1_L3_H3 = 9,
  CB1_L1_H1 = 10,
  CB1_L1_H2 = 11,
  CB1_L1_H3 = 12,
  GB1_L1_H1 = 13,
  GB1_L1_H2 = 14,
  GB1_L2_H1 = 15,
  GB1_L2_H2 = 16,
  BB1_L1_H1 = 17,
  BB1_L1_H2 = 18,
  BB1_L1_H3 = 19,
  Ending = 20,
};

inline constexpr int BlockTypeCount = 21;

const kb::EnumInfo& DescribeEnum(BlockType);
// The kind's name ("EB1_L2_H1"), or its number for a value outside the enumeration.
std::string BlockTypeName(BlockType type);
