#pragma once
// A course block that places one enemy character, picked at random from its templates, on its
// platform marker (a direct child on the platform layer).
#include <vector>

#include "enemies/ThugCharacterHandler.h"
#include "platform/engine.h"

class ThugCharacterBlock : public kb::Component {
  KB_COMPONENT(ThugCharacterBlock)

 public:
  bool randomThugCharacter = false;
  std::vector<kb::Ref<ThugCharacterHandler>> thugCharacterHandlers;  // templates

  kb::Vector3 platformPos() const { return _platformPos; }

 protected:
  void Start() override;

 private:
  void SpawnRandomThugCharacter();

  kb::Vector3 _platformPos;
};
