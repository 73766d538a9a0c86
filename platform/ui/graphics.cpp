/*
 * Registers the fields and operations of the interface's visible components and buttons, and runs
 * a button's event list when it is clicked.
 */
#include "platform/ui/graphics.h"

#include "platform/ui/button.h"

namespace kb {

KB_REGISTER(Graphic, s) {
  s.Field("color", &Graphic::color);
  s.Field("raycastTarget", &Graphic::raycastTarget);
}

KB_REGISTER_AS(Image, Graphic, s) {
  s.Field("sprite", &Image::sprite);
  s.Field("cornerRadius", &Image::cornerRadius);
}

KB_REGISTER_AS(Text, Graphic, s) {
  s.Field("text", &Text::text);
  s.Field("fontSize", &Text::fontSize);
  s.Field("alignment", &Text::alignment);
  s.Field("font", &Text::font);
  s.Field("outline", &Text::outline);
}

KB_REGISTER(RectMask, s) {}

KB_REGISTER(Button, s) {
  s.Field("onClick", &Button::onClick);
  s.Field("interactable", &Button::interactable);
  // The lambda drops Click's bool result.
  s.Operation("Click", [](Button& b) { b.Click(); });
  s.Operation("SetInteractable", &Button::SetInteractable);
}

bool Button::Click() {
  // Tested once, before the list runs: an action that switches this button off stops later clicks.
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace kb
