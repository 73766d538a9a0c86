#pragma once
// Points the look-at constraint on its object at the main camera a moment after it is created
// (spread over 0.1 to 0.5 s, so many objects made together do not all bind in one frame), then
// removes itself; the constraint keeps looking.
#include "platform/engine.h"

class LookAtAssigner : public kb::Component {
  KB_COMPONENT(LookAtAssigner)

 protected:
  void Awake() override;

 private:
  void Assign();
};
