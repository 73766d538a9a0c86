#pragma once
// The root of an interface tree, drawn over the scene. Its layout is authored for a reference
// resolution and scaled to the real screen: the scale blends the width and height ratios
// (matchWidthOrHeight 0: width alone, 1: height alone) the way phone layouts expect, and the
// canvas's own rectangle becomes the screen in reference units, so anchored elements stay at
// their edges on any screen.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/rect_transform.h"

namespace kb {

class Canvas final : public Component {
  KB_COMPONENT(Canvas)

 public:
  Vector2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  // On a screen narrower than the reference shape, scale by the width alone: the layout keeps
  // the look it has on the reference shape and the extra height goes to the top and bottom
  // edges (as the camera's fitWidthBelowAspect keeps the view's sides).
  bool matchWidthWhenNarrower = false;
  // Canvases draw in ascending order (and are hit-tested in descending order).
  int sortingOrder = 0;

  // Screen pixels per reference unit.
  float scaleFactor() const;
  // Places the canvas on the screen and lays out every element under it.
  void Layout();
  // Only the canvas's own rectangle: the screen, in reference units (a canvas inside another
  // interface element is laid out by its parent instead).
  void PlaceOnScreen();

  // ---- the layout walk (the interface system's hit test walks the same way) ----
  // The object's first RectTransform (what GetComponent finds).
  static const RectTransform* RectOf(const GameObject& object);
  // Places a child element (none: nothing to place) in its parent's rectangle, or on its own
  // when the parent is not an interface element; gives back the child's rectangle.
  static Rect PlaceChild(const RectTransform* child, const RectTransform* own, const Rect& ownRect);
  // Top down, each element placed in its parent's rectangle as worked out one level up, so a
  // whole tree costs one visit per element.
  static void LayOutChildren(const Transform& t, const RectTransform* own, const Rect& ownRect);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

inline const RectTransform* Canvas::RectOf(const GameObject& object) {
  static const TypeInfo& rectType = RectTransform::StaticType();
  const auto& components = object.components();
  for (size_t i = 1; i < components.size(); ++i)
    if (&components[i]->Type() == &rectType) return static_cast<const RectTransform*>(components[i].get());
  return nullptr;
}

inline Rect Canvas::PlaceChild(const RectTransform* child, const RectTransform* own, const Rect& ownRect) {
  if (child && own) {
    child->PlaceIn(ownRect);
    return child->RectIn(ownRect);
  }
  if (child) {
    child->Place();
    return child->rect();
  }
  return Rect{};
}

}  // namespace kb
