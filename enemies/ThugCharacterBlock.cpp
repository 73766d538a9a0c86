#include "enemies/ThugCharacterBlock.h"

KB_REGISTER(ThugCharacterBlock, s) {
  s.Field("randomThugCharacter", &ThugCharacterBlock::randomThugCharacter);
  s.Field("thugCharacterHandlers", &ThugCharacterBlock::thugCharacterHandlers);
}

namespace {
constexpr int PlatformLayer = 7;
}

void ThugCharacterBlock::Start() {
  // The last marker wins; without one the character stands at the world origin.
  for (kb::Transform* child : transform().children())
    if (child->gameObject().layer() == PlatformLayer) _platformPos = child->position();
  if (randomThugCharacter) SpawnRandomThugCharacter();
}

void ThugCharacterBlock::SpawnRandomThugCharacter() {
  if (thugCharacterHandlers.empty()) return;
  const int index = kb::Random::Range(0, static_cast<int>(thugCharacterHandlers.size()));
  const ThugCharacterHandler* chosen = thugCharacterHandlers[static_cast<size_t>(index)].Get();
  if (!chosen) return;
  // Under the block, turned as the template is turned in the world, standing on the platform.
  kb::GameObject& copy = kb::Instantiate(chosen->gameObject(), &transform(), true);
  copy.transform().SetPosition(_platformPos);
}
