#pragma once
// Buttons: a tap that is pressed and released over the same button clicks it, which runs its
// authored event list. The tap is caught by a Graphic on the button's object or below it.
#include "platform/engine/component.h"
#include "platform/engine/schema.h"

namespace kb {

class Button final : public Component {
  KB_COMPONENT(Button)

 public:
  EventList onClick;
  // A button that is not interactable still catches taps but clicks nothing.
  bool interactable = true;

  // What a tap's release does: the click actions, if the button can answer now.
  // Returns whether they ran.
  bool Click();
  // Bindable: a button can switch itself off after its first press.
  void SetInteractable(bool value) { interactable = value; }
};

}  // namespace kb
