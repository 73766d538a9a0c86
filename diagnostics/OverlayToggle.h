#pragma once
// Shows and hides the diagnostic overlays with a key (F3 on the desktop). The overlays' object
// starts as authored (hidden in the shipped game); while hidden its components do not run.
#include "platform/engine.h"
#include "platform/input.h"

class OverlayToggle : public kb::Component {
  KB_COMPONENT(OverlayToggle)

 public:
  static constexpr kb::KeyCode kKey = kb::KeyCode::F3;

  kb::Ref<kb::GameObject> overlay;

 protected:
  void Awake() override;
  void Update() override;
};
