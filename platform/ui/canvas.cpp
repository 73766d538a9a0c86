/*
 * Fits an interface tree to the screen and places the elements under it. Awake ensures a
 * RectTransform, registers the canvas with the UISystem and lays out once. Layout sizes the root
 * first, because the walk below it works out each child's rectangle from its parent's.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/engine/engine_core.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace kb {

KB_REGISTER(Canvas, s) {
  s.Field("referenceResolution", &Canvas::referenceResolution);
  s.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  s.Field("matchWidthWhenNarrower", &Canvas::matchWidthWhenNarrower);
  s.Field("sortingOrder", &Canvas::sortingOrder);
}

namespace {

// A parent object without a RectTransform still leaves the canvas a root.
bool IsRoot(const Canvas& canvas) {
  const Transform* parent = canvas.transform().parent();
  return !parent || !parent->gameObject().GetComponent<RectTransform>();
}

}  // namespace

// An object without a RectTransform hands down null, so elements below it are placed on their own.
void Canvas::LayOutChildren(const Transform& t, const RectTransform* own, const Rect& ownRect) {
  for (const Transform* child : t.children()) {
    const RectTransform* rt = RectOf(child->gameObject());
    LayOutChildren(*child, rt, PlaceChild(rt, own, ownRect));
  }
}

float Canvas::scaleFactor() const {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
  // Compared crosswise, so a screen of exactly the reference shape never counts as narrower.
  if (matchWidthWhenNarrower && w * referenceResolution.y < h * referenceResolution.x)
    return w / referenceResolution.x;
  // Blending logarithms makes doubling one ratio and halving the other cancel out at 0.5. A
  // 2160x1920 screen against 1080x1920 gives logs 1 and 0, so 0.5 yields 2^0.5, about 1.41.
  const float logW = std::log2(w / referenceResolution.x);
  const float logH = std::log2(h / referenceResolution.y);
  return std::exp2(logW + (logH - logW) * matchWidthOrHeight);
}

void Canvas::PlaceOnScreen() {
  if (!IsRoot(*this)) return;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  const float s = scaleFactor();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 0};
  // Dividing by the scale set below makes the scaled rectangle cover exactly w by h pixels.
  rt->sizeDelta = {w / s, h / s};
  Transform& t = transform();
  if (t.localPosition() != Vector3(w * 0.5f, h * 0.5f, 0)) t.SetLocalPosition({w * 0.5f, h * 0.5f, 0});
  if (t.localScale() != Vector3(s, s, 1)) t.SetLocalScale({s, s, 1});
  if (!(t.localRotation() == Quaternion::identity())) t.SetLocalRotation(Quaternion::identity());
}

void Canvas::Layout() {
  PlaceOnScreen();
  const auto* rt = GetComponent<RectTransform>();
  LayOutChildren(transform(), rt, rt ? rt->rect() : Rect{});
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  UISystem::Of(Engine::Current()).AddCanvas(*this);
  Layout();
}

void Canvas::OnDestroy() {
  // Find returns null when no engine is current, and then there is no list to leave.
  if (UISystem* ui = UISystem::Find()) ui->RemoveCanvas(*this);
}

}  // namespace kb
