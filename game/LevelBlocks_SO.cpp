/*
 * Keeps the block templates with their half lengths, which level assembly uses to space the
 * blocks. Lengths are measured from the templates on request and stored in the entries, so they
 * must be read again after a template changes and before a course is built.
 */
#include "game/LevelBlocks_SO.h"

#include "common/Debugger.h"

KB_STRUCT(LevelBlock, s) {
  s.Field("blockType", &LevelBlock::blockType);
  s.Field("blockPrefab", &LevelBlock::blockPrefab);
  s.Field("halfBlockLength", &LevelBlock::halfBlockLength);
}

void LevelBlock::ReadBlockLength() {
  // Reset first, so a template that lost its marker does not keep its earlier length.
  halfBlockLength = 0.0f;
  kb::GameObject* prefab = blockPrefab.Get();
  if (prefab) {
    for (kb::Transform* child : prefab->transform().children()) {
      if (child->CompareTag(BlockScalerTag)) {
        // A marker scale of 4 stands for a block 8 long; next to a block of half length 3, the two
        // centres end up 7 apart.
        halfBlockLength = child->localScale().z;
        return;
      }
    }
  }
  AddOns::Debugger::LogStatus(std::string("No \"") + BlockScalerTag +
                              "\" child found in the block template " +
                              (prefab ? prefab->name() : std::string("(none)")) + " of " +
                              BlockTypeName(blockType) + "; it counts as zero length");
}

KB_REGISTER_AS(LevelBlocks_SO, kb::DataAsset, s) {
  s.Field("levelBlocks", &LevelBlocks_SO::levelBlocks);
  s.Operation("ReadAllBlocksLengths", &LevelBlocks_SO::ReadAllBlocksLengths);
  s.Operation("AddAllTypes", &LevelBlocks_SO::AddAllTypes);
}

void LevelBlocks_SO::ReadAllBlocksLengths() {
  for (LevelBlock& block : levelBlocks) block.ReadBlockLength();
}

LevelBlock LevelBlocks_SO::FetchLevelBlock(BlockType blockType) const {
  for (const LevelBlock& block : levelBlocks)
    if (block.blockType == blockType) return block;
  AddOns::Debugger::LogStatus("No block was found against block type : " + BlockTypeName(blockType));
  // The empty record has no template, so LoadLevel places nothing for it, and its zero length
  // leaves no gap.
  return LevelBlock{};
}

void LevelBlocks_SO::AddAllTypes() {
  // Existing entries go first, together with their templates and measured lengths.
  levelBlocks.clear();
  for (int kind = 0; kind < BlockTypeCount; ++kind)
    levelBlocks.push_back(LevelBlock{static_cast<BlockType>(kind), nullptr, 0.0f});
}
