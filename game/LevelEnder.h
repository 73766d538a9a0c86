#pragma once
// The finish line on the ending block: a stack of multiplier blocks in a new random order each
// time, rising from the container's origin along its up axis without gaps.
//
// The multiplier block template must have, somewhere in it, a text label and a MultiplierReporter
// (on the object whose collider bullets strike), and at least two direct children of its root:
// the second is the visible bar, whose local scale along up is set to the block's height.
// A template that misses any of these builds no stack and logs an engine error naming it.
#include <vector>

#include "game/MultiplierBlock.h"
#include "platform/engine.h"

class LevelEnder : public kb::Component {
  KB_COMPONENT(LevelEnder)

 public:
  std::vector<MultiplierBlock> multiplierBlocks;
  kb::Ref<kb::GameObject> multiplierBlockPfb;
  kb::Ref<kb::Transform> multiplierBlocksContainer;

 protected:
  void Start() override;

 private:
  void SpawnAndShuffleBlocks();
  // The template meets the contract above; otherwise an engine error says what it misses.
  bool TemplateIsUsable() const;
  kb::GameObject& MakeBlock(const MultiplierBlock& entry);
};
