/*
 * Builds the stack of multiplier blocks once at start: it checks the container and template, makes
 * one copy per configured entry, shuffles the copies and then piles them up. Any failed check
 * leaves the container untouched, since all checks come before the first copy. The bar's vertical
 * scale carries each block's height from creation to stacking.
 */
#include "game/LevelEnder.h"

#include <string>

#include "common/Extensions.h"
#include "game/MultiplierReporter.h"
#include "platform/graphics.h"

KB_STRUCT(MultiplierBlock, s) {
  s.Field("material", &MultiplierBlock::material);
  s.Field("multiplier", &MultiplierBlock::multiplier);
  s.Field("height", &MultiplierBlock::height);
  s.Field("multiplyFontSize", &MultiplierBlock::multiplyFontSize);
}

KB_REGISTER(LevelEnder, s) {
  s.Field("multiplierBlocks", &LevelEnder::multiplierBlocks);
  s.Field("multiplierBlockPfb", &LevelEnder::multiplierBlockPfb);
  s.Field("multiplierBlocksContainer", &LevelEnder::multiplierBlocksContainer);
}

namespace {
// Index of the bar among the template root's children: its scale along up is the height.
constexpr int BarChild = 1;
}  // namespace

void LevelEnder::Start() {
  SpawnAndShuffleBlocks();
}

bool LevelEnder::TemplateIsUsable() const {
  const kb::GameObject* pfb = multiplierBlockPfb.Get();
  if (!pfb) {
    kb::Log::Error("LevelEnder: no multiplier block template (multiplierBlockPfb); no stack is built");
    return false;
  }
  // Holds just the first thing found missing; a template lacking several is reported one at a
  // time, in the order of these tests.
  std::string missing;
  if (!pfb->GetComponentInChildren<kb::TextMesh>())
    missing = "a text label";
  else if (!pfb->GetComponentInChildren<MultiplierReporter>())
    missing = "a MultiplierReporter";
  else if (pfb->transform().childCount() <= BarChild)
    missing = "a second direct child (the bar)";
  if (missing.empty()) return true;
  kb::Log::Error("LevelEnder: the multiplier block template \"" + pfb->name() + "\" misses " + missing +
                 "; no stack is built");
  return false;
}

void LevelEnder::SpawnAndShuffleBlocks() {
  if (multiplierBlocks.empty()) return;
  if (!multiplierBlocksContainer) {
    kb::Log::Error(
        "LevelEnder: no container for the multiplier stack (multiplierBlocksContainer); "
        "no stack is built");
    return;
  }
  // MakeBlock dereferences the template and takes its second child without testing either, so this
  // check has to precede it.
  if (!TemplateIsUsable()) return;

  std::vector<kb::GameObject*> copies;
  copies.reserve(multiplierBlocks.size());
  for (const MultiplierBlock& entry : multiplierBlocks) copies.push_back(&MakeBlock(entry));

  // Shuffling comes before placing, because each block's position depends on the heights of those
  // below it.
  AddOns::Extensions::Shuffle(copies);

  float sum = 0.0f;
  for (size_t k = 0; k < copies.size(); ++k) {
    kb::Transform& copy = copies[k]->transform();
    // Read from the copy, because after the shuffle index k no longer matches multiplierBlocks[k].
    const float h = copy.GetChild(BarChild).localScale().y;
    // Blocks are placed by their centres, half a height above the top of the pile so far. Heights
    // 2, 1 and 3 in that order give centres at 1, 2.5 and 4.5, and a stack 6 high.
    copy.SetLocalPosition({0.0f, sum + h * 0.5f, 0.0f});
    // Keeps the child order under the container equal to the order from bottom to top.
    copy.SetSiblingIndex(static_cast<int>(k));
    sum += h;
  }
}

kb::GameObject& LevelEnder::MakeBlock(const MultiplierBlock& entry) {
  kb::GameObject& copy = kb::Instantiate(*multiplierBlockPfb, multiplierBlocksContainer.Get(), false);
  const std::string label = "x" + std::to_string(entry.multiplier);

  kb::TextMesh* text = copy.GetComponentInChildren<kb::TextMesh>();
  if (text) {
    text->fontSize = entry.multiplyFontSize;
    text->text = label;
  }
  copy.transform().GetChild(BarChild).SetLocalScale({1.0f, entry.height, 1.0f});
  copy.transform().SetLocalPosition(kb::Vector3::zero());
  if (AddOns::Extensions::IsDevelopmentMode()) copy.SetName("MultiplierBlock_" + label);

  if (auto* reporter = copy.GetComponentInChildren<MultiplierReporter>()) {
    reporter->multiplier = entry.multiplier;
    reporter->multiplierText = text ? &text->gameObject() : nullptr;
  }
  // Each renderer's whole material list is replaced by the entry's single material.
  for (kb::MeshRenderer* mesh : copy.GetComponentsInChildren<kb::MeshRenderer>(true))
    mesh->materials = {entry.material};
  return copy;
}
