/*
 * Measures an element's rectangle from its parent's, moves its transform to match, and converts
 * world points to layout values and back. rect() only measures, while Place moves this element and
 * PlaceChain places its ancestors first, from the top down. The methods with "Placed" in their
 * name count on that having been done; GetWorldCorners, screenRect, position and WorldToLocal do
 * it themselves.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"

namespace kb {

KB_REGISTER(RectTransform, s) {
  s.Field("anchorMin", &RectTransform::anchorMin);
  s.Field("anchorMax", &RectTransform::anchorMax);
  s.Field("pivot", &RectTransform::pivot);
  s.Field("anchoredPosition", &RectTransform::anchoredPosition);
  s.Field("sizeDelta", &RectTransform::sizeDelta);
}

namespace {

// Looks at the direct parent only, so a plain object in between ends the chain of rectangles.
const RectTransform* ParentRectOf(const Transform& t) {
  const Transform* parent = t.parent();
  return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

// A canvas at the top of an interface tree places itself on the screen.
const Canvas* RootCanvasOn(const RectTransform& rt) {
  const Canvas* canvas = rt.gameObject().GetComponent<Canvas>();
  return canvas && !ParentRectOf(rt.transform()) ? canvas : nullptr;
}

float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace

void RectTransform::Awake() {
  Place();
}

Rect RectTransform::parentRect() const {
  const RectTransform* parent = ParentRectOf(transform());
  return parent ? parent->rect() : Rect{};
}

Rect RectTransform::rect() const {
  return RectIn(parentRect());
}

void RectTransform::Place() const {
  if (const Canvas* canvas = RootCanvasOn(*this)) {
    // Placing is const so that queries can call it, although it writes to the transform and, here,
    // to the canvas's rectangle.
    const_cast<Canvas*>(canvas)->PlaceOnScreen();
    return;
  }
  // Without a parent rectangle there is nothing to anchor to, and the transform stays where it is.
  if (!ParentRectOf(transform())) return;
  PlaceIn(parentRect());
}

void RectTransform::PlaceChain() const {
  PlaceChainAndMeasure();
}

Rect RectTransform::PlaceChainAndMeasure() const {
  if (const RectTransform* parent = ParentRectOf(transform())) {
    // Each level returns its rectangle to the one below, so an ancestor is measured once. Calling
    // rect() at every level would climb the chain again each time.
    const Rect parentRect = parent->PlaceChainAndMeasure();
    PlaceIn(parentRect);
    return RectIn(parentRect);
  }
  Place();
  return rect();
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  anchoredPosition = p;
  Place();
}

void RectTransform::SetSizeDelta(Vector2 s) {
  // No placement is needed for this element: the position of its pivot does not depend on its own
  // size, as SetPosition shows. Children anchored to it follow when they are next placed.
  sizeDelta = s;
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  anchorMin = min;
  anchorMax = max;
  Place();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  PlaceChain();
  GetPlacedWorldCorners(corners);
}

void RectTransform::GetPlacedWorldCorners(Vector3 corners[4]) const {
  GetPlacedWorldCorners(rect(), corners);
}

void RectTransform::GetPlacedWorldCorners(const Rect& r, Vector3 corners[4]) const {
  const Matrix4x4 m = transform().localToWorldMatrix();
  corners[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
  corners[1] = m.MultiplyPoint3x4({r.x + r.width, r.y, 0});
  corners[2] = m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0});
  corners[3] = m.MultiplyPoint3x4({r.x, r.y + r.height, 0});
}

Rect RectTransform::screenRect() const {
  PlaceChain();
  return placedScreenRect();
}

Rect RectTransform::placedScreenRect() const {
  return PlacedScreenRectOf(rect());
}

Rect RectTransform::PlacedScreenRectOf(const Rect& local) const {
  Vector3 c[4];
  GetPlacedWorldCorners(local, c);
  // A turned element gets its axis-aligned bounds: a 2 x 2 square at 45 degrees measures about
  // 2.83 each way. World units serve as pixels because the root canvas is centred on the screen
  // and scaled by its factor.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector3& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

Vector3 RectTransform::position() const {
  PlaceChain();
  return transform().position();
}

void RectTransform::SetPosition(Vector3 world) {
  Transform& t = transform();
  const RectTransform* parent = ParentRectOf(t);
  if (!parent || RootCanvasOn(*this)) {
    t.SetPosition(world);
    return;
  }
  // The parent's transform must be up to date before the world point is brought into its space.
  parent->PlaceChain();
  const Vector3 local = t.parent()->InverseTransformPoint(world);
  const Rect pr = parent->rect();
  // The reference point lies between the anchors at the pivot's share. In a parent from -540 to
  // 540, anchors 0 and 1 with pivot 0.5 give 0, so local x 100 is stored as 100; with both anchors
  // at 1 it is 540, and -440 is stored.
  const float refX = pr.x + pr.width * Mix(anchorMin.x, anchorMax.x, pivot.x);
  const float refY = pr.y + pr.height * Mix(anchorMin.y, anchorMax.y, pivot.y);
  anchoredPosition = {local.x - refX, local.y - refY};
  // The anchored position has no z, so depth is kept on the transform alone.
  t.SetLocalPosition({local.x, local.y, local.z});
}

Vector2 RectTransform::WorldToLocal(Vector3 world) const {
  PlaceChain();
  const Vector3 local = transform().InverseTransformPoint(world);
  return {local.x, local.y};
}

}  // namespace kb
