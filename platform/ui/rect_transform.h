#pragma once
// Layout rectangles of the interface.
//
// An interface element is a GameObject with a RectTransform beside its Transform. The rectangle
// is placed in its parent's rectangle by anchors (fractions of the parent's size), a pivot
// (fraction of its own size), an anchored position (the pivot's offset from the anchor point)
// and a size delta (its size beyond the anchors' span). Scale and rotation are the Transform's.
//
// The anchored position is what is kept: the layout writes the Transform's local position from
// it (every frame, and at once when it is set here), so a parent that changes size carries its
// children along. Place interface elements through this class (SetAnchoredPosition,
// SetPosition); a position written straight into their Transform is replaced by the layout.
//
// World space of an interface element is the screen: a canvas puts its root at the screen's
// centre and scales it, so world x, y are pixels from the bottom-left corner of the screen.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kb {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the corner with the smallest values
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
  KB_COMPONENT(RectTransform)

 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0.0f, 0.0f};
  Vector2 sizeDelta{100.0f, 100.0f};

  void SetAnchoredPosition(Vector2 p);
  void SetSizeDelta(Vector2 s);
  void SetAnchors(Vector2 min, Vector2 max);

  // The rectangle in its own local space (the pivot at the origin).
  Rect rect() const;
  // The same, given the rectangle of the parent element (what parentRect() would find).
  Rect RectIn(const Rect& parent) const;
  // The rectangle of the parent element this one is laid out in (an empty one at the origin
  // when the parent is not an interface element).
  Rect parentRect() const;
  // The four corners in world space (screen pixels), bottom-left first, counter-clockwise.
  void GetWorldCorners(Vector3 corners[4]) const;
  // The same from the Transform as it stands, for callers that have just laid the tree out.
  void GetPlacedWorldCorners(Vector3 corners[4]) const;
  // The same for a rectangle the caller has worked out (what rect() would give now).
  void GetPlacedWorldCorners(const Rect& local, Vector3 corners[4]) const;
  // The smallest screen rectangle holding the four corners.
  Rect screenRect() const;
  Rect placedScreenRect() const;
  Rect PlacedScreenRectOf(const Rect& local) const;
  // World position of the pivot, laid out up to date.
  Vector3 position() const;
  // Moves the pivot to a world position: the anchored position follows.
  void SetPosition(Vector3 world);
  // A world point in this rectangle's local space.
  Vector2 WorldToLocal(Vector3 world) const;

  // Writes the Transform's local position from the layout of this element and every interface
  // element above it (the engine does this each frame for whole canvases).
  void PlaceChain() const;
  // This one only, assuming its parent is placed.
  void Place() const;
  // This one only, inside a parent element whose rectangle the caller has at hand (a layout
  // walking down a tree gives each child its parent's rectangle instead of finding it again).
  void PlaceIn(const Rect& parent) const;

 protected:
  void Awake() override;

 private:
  // PlaceChain, handing back this element's rectangle as the walk works it out.
  Rect PlaceChainAndMeasure() const;
};

// The two steps every layout takes for every element, defined here so that the walk down a tree
// does them in place.
inline Rect RectTransform::RectIn(const Rect& parent) const {
  const float w = parent.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  const float h = parent.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return Rect{-pivot.x * w, -pivot.y * h, w, h};
}

inline void RectTransform::PlaceIn(const Rect& parent) const {
  // The anchor point the pivot hangs from: between the anchors, as far along as the pivot.
  const float x =
      parent.x + parent.width * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x) + anchoredPosition.x;
  const float y =
      parent.y + parent.height * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y) + anchoredPosition.y;
  Transform& t = gameObject().transform();
  const Vector3 local = t.localPosition();
  if (local.x != x || local.y != y) t.SetLocalPosition({x, y, local.z});
}

}  // namespace kb
