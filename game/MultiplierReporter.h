#pragma once
// The struck face of a multiplier block: the first bullet to hit it completes the level with the
// block's multiplier.
#include "platform/engine.h"

class MultiplierReporter : public kb::Component {
  KB_COMPONENT(MultiplierReporter)

 public:
  int multiplier = 0;                      // set by the finish line
  kb::Ref<kb::GameObject> multiplierText;  // the label, hidden once struck; set by the finish line

 protected:
  void OnCollisionEnter(const kb::Collision& collision) override;
};
