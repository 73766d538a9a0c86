#pragma once
// The root of an interface tree, drawn over the scene. Its layout is authored for a reference
// resolution and scaled to the real screen: the scale blends the width and height ratios
// (matchWidthOrHeight 0: width alone, 1: height alone) the way phone layouts expect, and the
// canvas's own rectangle becomes the screen in reference units, so anchored elements stay at
// their edges on any screen.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kb {

class Canvas final : public Component {
  KB_COMPONENT(Canvas)

 public:
  Vector2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  // Canvases draw in ascending order (and are hit-tested in descending order).
  int sortingOrder = 0;

  // Screen pixels per reference unit.
  float scaleFactor() const;
  // Places the canvas on the screen and lays out every element under it.
  void Layout();
  // Only the canvas's own rectangle: the screen, in reference units (a canvas inside another
  // interface element is laid out by its parent instead).
  void PlaceOnScreen();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace kb
