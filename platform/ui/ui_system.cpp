#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/input.h"
#include "platform/input/input_system.h"

namespace kb {

namespace {

bool IsRootCanvas(const Canvas& canvas) {
  const Transform* parent = canvas.transform().parent();
  return !parent || !parent->gameObject().GetComponent<RectTransform>();
}

float Cross(Vector3 a, Vector3 b, Vector2 p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Inside the quad, edges included; a quad of no area (a zero scale) holds nothing.
bool QuadContains(const Vector3 c[4], Vector2 p) {
  const float area = (c[2].x - c[0].x) * (c[3].y - c[1].y) - (c[3].x - c[1].x) * (c[2].y - c[0].y);
  if (std::fabs(area) < 1e-6f) return false;
  bool anyPositive = false, anyNegative = false;
  for (int i = 0; i < 4; ++i) {
    const float side = Cross(c[i], c[(i + 1) % 4], p);
    anyPositive |= side > 0;
    anyNegative |= side < 0;
  }
  return !(anyPositive && anyNegative);
}

Rect Intersect(Rect a, Rect b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// Graphics of the tree in drawing order (an object's own before its children's), each with its
// element's rectangle and the clip of the masks above it. The walk goes down the tree as the
// layout does, handing each element its parent's rectangle, so no element looks its chain of
// parents up again; one pass over an object's components finds what the walk needs.
void UISystem::Gather(const Transform& t, const Rect* parentRect, bool clipped, Rect clip,
                      std::vector<Gathered>& out) {
  if (!t.gameObject().activeSelf()) return;
  const RectTransform* rt = Canvas::RectOf(t.gameObject());
  // An element's rectangle in its own space: laid out in its parent's, or in an empty one at the
  // origin when the parent is not an interface element (as RectTransform::rect() has it).
  const Rect own = rt ? rt->RectIn(parentRect ? *parentRect : Rect{}) : Rect{};
  GatherOwn(t.gameObject(), rt, own, clipped, clip, out);
  for (const Transform* child : t.children()) Gather(*child, rt ? &own : nullptr, clipped, clip, out);
}

void UISystem::GatherOwn(const GameObject& go, const RectTransform* rt, const Rect& own, bool& clipped,
                         Rect& clip, std::vector<Gathered>& out) {
  if (!rt) return;  // graphics and masks without an element have no place on the screen
  // The registered types answer "is it a graphic" without dynamic_cast's walk of type names,
  // which a tap's hit test pays for every component of the interface.
  static const TypeInfo& graphicType = Graphic::StaticType();
  static const TypeInfo& maskType = RectMask::StaticType();
  const RectMask* mask = nullptr;
  const auto& components = go.components();
  for (size_t i = 1; i < components.size(); ++i) {  // the Transform, always first, is neither
    const auto& c = components[i];
    const TypeInfo& type = c->Type();
    if (&type == &maskType) {
      if (!mask) mask = static_cast<const RectMask*>(c.get());
    } else if (type.IsA(graphicType) && c->enabled()) {
      out.push_back({static_cast<Graphic*>(c.get()), rt, own, clipped, clip});
    }
  }
  if (mask && mask->enabled()) {
    const Rect screen = rt->PlacedScreenRectOf(own);
    clip = clipped ? Intersect(clip, screen) : screen;
    clipped = true;
  }
}

void UISystem::FindParts(const GameObject& go, Parts& parts) {
  static const TypeInfo& rectType = RectTransform::StaticType();
  static const TypeInfo& graphicType = Graphic::StaticType();
  static const TypeInfo& maskType = RectMask::StaticType();
  const auto& components = go.components();
  for (size_t i = 1; i < components.size(); ++i) {  // the Transform, always first, is none of them
    Component* c = components[i].get();
    const TypeInfo& type = c->Type();
    if (&type == &rectType) {
      if (!parts.rect) parts.rect = static_cast<const RectTransform*>(c);
    } else if (&type == &maskType) {
      if (!parts.mask) parts.mask = static_cast<const RectMask*>(c);
    } else if (type.IsA(graphicType) && c->enabled()) {
      if (parts.graphicCount < Parts::kFewGraphics)
        parts.graphics[parts.graphicCount++] = static_cast<Graphic*>(c);
      else
        parts.moreGraphics = true;
    }
  }
}

void UISystem::GatherParts(const GameObject& go, const Parts& parts, const Rect& own, bool& clipped,
                           Rect& clip, std::vector<Gathered>& out) {
  if (parts.moreGraphics) {
    GatherOwn(go, parts.rect, own, clipped, clip, out);
    return;
  }
  if (!parts.rect) return;  // graphics and masks without an element have no place on the screen
  for (size_t i = 0; i < parts.graphicCount; ++i)
    out.push_back({parts.graphics[i], parts.rect, own, clipped, clip});
  if (parts.mask && parts.mask->enabled()) {
    const Rect screen = parts.rect->PlacedScreenRectOf(own);
    clip = clipped ? Intersect(clip, screen) : screen;
    clipped = true;
  }
}

// The layout of the children (every one, shown or not) and the gathering of the shown ones in
// one walk: each element is placed by its parent's visit before its own visit reads it.
void UISystem::LayOutAndGatherChildren(const Transform& t, const RectTransform* rt, const Rect& own,
                                       bool clipped, Rect clip, std::vector<Gathered>& out) {
  for (const Transform* child : t.children()) {
    const GameObject& go = child->gameObject();
    if (!go.activeSelf()) {
      const RectTransform* childRt = Canvas::RectOf(go);
      Canvas::LayOutChildren(*child, childRt, Canvas::PlaceChild(childRt, rt, own));
      continue;
    }
    Parts parts;
    FindParts(go, parts);
    const Rect childRect = Canvas::PlaceChild(parts.rect, rt, own);
    bool childClipped = clipped;
    Rect childClip = clip;
    GatherParts(go, parts, childRect, childClipped, childClip, out);
    LayOutAndGatherChildren(*child, parts.rect, childRect, childClipped, childClip, out);
  }
}

void UISystem::LayOutAndGather(Canvas& canvas, std::vector<Gathered>& out) {
  out.clear();
  canvas.PlaceOnScreen();
  const Transform& t = canvas.transform();
  const RectTransform* rt = Canvas::RectOf(canvas.gameObject());
  const Rect own = rt ? rt->rect() : Rect{};
  if (!canvas.gameObject().activeSelf()) {
    Canvas::LayOutChildren(t, rt, own);
    return;
  }
  bool clipped = false;
  Rect clip{};
  GatherOwn(canvas.gameObject(), rt, own, clipped, clip, out);
  LayOutAndGatherChildren(t, rt, own, clipped, clip, out);
}

void UISystem::GatherCanvas(const Canvas& canvas, std::vector<Gathered>& out) {
  out.clear();
  const Transform& t = canvas.transform();
  const Transform* parent = t.parent();
  const RectTransform* parentRt = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
  if (parentRt) {
    const Rect parentRect = parentRt->rect();
    Gather(t, &parentRect, false, Rect{}, out);
  } else {
    Gather(t, nullptr, false, Rect{}, out);
  }
}

UISystem::UISystem(Engine& engine) : _engine(engine) {
  _scratch.reserve(128);
  // Made first, so that its snapshot is taken before this system reads it each frame.
  InputSystem& input = InputSystem::Of(engine);
  input.SetHitTest([this, &input](Vector2 p) {
    return (input.snapshotting() ? SnapshotRaycast(p) : Raycast(p)) != nullptr;
  });
}

// The input layer's snapshot and this system's reading of it come one after the other, and
// nothing in between moves the interface: their hit tests share one layout, until a click runs
// a button's actions (which may change anything) or the reading ends.
Graphic* UISystem::SnapshotRaycast(Vector2 screenPoint) {
  const uint64_t frame = _engine.clock().frameCount;
  if (_snapshotLayoutFrame != frame) {
    LayOutForHitTests();
    _snapshotLayoutFrame = frame;
  }
  Graphic* hit = nullptr;
  HitTestLaidOut(std::span<const Vector2>(&screenPoint, 1), std::span<Graphic*>(&hit, 1));
  return hit;
}

void UISystem::InputSnapshot() {
  _readingSnapshot = true;
  ReadSnapshot();
  _readingSnapshot = false;
  _snapshotLayoutFrame.reset();
}

Graphic* UISystem::RaycastForTap(Vector2 screenPoint) {
  return _readingSnapshot ? SnapshotRaycast(screenPoint) : Raycast(screenPoint);
}

void UISystem::ReadSnapshot() {
  for (const Touch& t : Input::touches()) {
    switch (t.phase) {
      case TouchPhase::Began:
        PointerDown(t.fingerId, t.position);
        break;
      case TouchPhase::Ended:
        PointerUp(t.fingerId, t.position);
        break;
      case TouchPhase::Canceled:
        std::erase_if(_presses, [&](const Press& p) { return p.fingerId == t.fingerId; });
        break;
      default:
        break;
    }
  }
}

UISystem* UISystem::Find() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->FindSystem<UISystem>() : nullptr;
}

void UISystem::AddCanvas(Canvas& canvas) {
  _canvasRefs.emplace_back(canvas);
}

void UISystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(_canvasRefs, [&](const Ref<Canvas>& r) { return !r || r.Get() == &canvas; });
}

void UISystem::SortCanvases() {
  _sorted.clear();
  for (const Ref<Canvas>& r : _canvasRefs) {
    Canvas* c = r.Get();
    if (c && c->isActiveAndEnabled() && IsRootCanvas(*c)) _sorted.push_back(c);
  }
  // Insertion sort: stable, and it allocates nothing (canvases are few).
  for (size_t i = 1; i < _sorted.size(); ++i)
    for (size_t j = i; j > 0 && _sorted[j]->sortingOrder < _sorted[j - 1]->sortingOrder; --j)
      std::swap(_sorted[j], _sorted[j - 1]);
}

const std::vector<Canvas*>& UISystem::canvases() {
  SortCanvases();
  return _sorted;
}

void UISystem::LayoutAll() {
  for (Canvas* c : canvases()) c->Layout();
}

void UISystem::LateFrame(float /*deltaTime*/) {
  _snapshotLayoutFrame.reset();
  LayoutAll();
}

void UISystem::SceneUnloading() {
  _presses.clear();
}

Button* UISystem::ButtonAbove(const Graphic* hit) {
  for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (auto* b = t->gameObject().GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
  return nullptr;
}

bool UISystem::Catches(const Gathered& g, Vector2 screenPoint) {
  if (!g.graphic->raycastTarget) return false;
  if (g.clipped && !(g.clip.width > 0 && g.clip.height > 0 && g.clip.Contains(screenPoint))) return false;
  // Nothing moves between the layout and its hit tests: every point tried takes the same corners.
  if (!g.placed) {
    g.rect->GetPlacedWorldCorners(g.local, g.corners);
    g.placed = true;
  }
  return QuadContains(g.corners, screenPoint);
}

Graphic* UISystem::Raycast(Vector2 screenPoint) {
  LayOutForHitTests();
  Graphic* hit = nullptr;
  HitTestLaidOut(std::span<const Vector2>(&screenPoint, 1), std::span<Graphic*>(&hit, 1));
  return hit;
}

void UISystem::LayOutForHitTests() {
  const std::vector<Canvas*>& order = canvases();
  if (_byCanvas.size() < order.size()) _byCanvas.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i) LayOutAndGather(*order[i], _byCanvas[i]);
  _laidOutCanvases = order.size();
}

void UISystem::HitTestLaidOut(std::span<const Vector2> screenPoints, std::span<Graphic*> hits) const {
  const size_t points = std::min(screenPoints.size(), hits.size());
  for (size_t p = 0; p < points; ++p) {
    hits[p] = nullptr;
    // From the canvas drawn last down, and in each from the graphic drawn last.
    for (size_t i = _laidOutCanvases; i-- > 0 && !hits[p];)
      for (auto g = _byCanvas[i].rbegin(); g != _byCanvas[i].rend(); ++g)
        if (Catches(*g, screenPoints[p])) {
          hits[p] = g->graphic;
          break;
        }
  }
}

Graphic* UISystem::RaycastAsLaidOut(Vector2 screenPoint) {
  const std::vector<Canvas*>& order = canvases();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GatherCanvas(**it, _scratch);
    for (auto g = _scratch.rbegin(); g != _scratch.rend(); ++g)
      if (Catches(*g, screenPoint)) return g->graphic;
  }
  return nullptr;
}

Button* UISystem::ButtonAt(Vector2 screenPoint) {
  return ButtonAbove(Raycast(screenPoint));
}

bool UISystem::PointerDown(int fingerId, Vector2 screenPoint) {
  std::erase_if(_presses, [&](const Press& p) { return p.fingerId == fingerId; });
  const Graphic* hit = RaycastForTap(screenPoint);
  if (!hit) return false;
  _presses.push_back({fingerId, Ref<Button>(ButtonAbove(hit))});
  return true;
}

bool UISystem::PointerUp(int fingerId, Vector2 screenPoint) {
  auto it =
      std::find_if(_presses.begin(), _presses.end(), [&](const Press& p) { return p.fingerId == fingerId; });
  if (it == _presses.end()) return false;
  Ref<Button> pressed = it->button;
  _presses.erase(it);
  Button* b = pressed.Get();
  if (!b) return true;
  const Graphic* hit = RaycastForTap(screenPoint);
  if (ButtonAbove(hit) != b) return true;
  _snapshotLayoutFrame.reset();
  b->Click();
  return true;
}

bool UISystem::IsPointerOverInterface(int fingerId) const {
  return std::any_of(_presses.begin(), _presses.end(),
                     [&](const Press& p) { return p.fingerId == fingerId; });
}

void UISystem::CollectDrawList(std::vector<UIDrawItem>& out) {
  out.clear();
  int order = 0;
  for (Canvas* canvas : canvases()) {
    canvas->Layout();
    GatherCanvas(*canvas, _scratch);
    for (const Gathered& gathered : _scratch) {
      Graphic* g = gathered.graphic;
      UIDrawItem item;
      item.graphic = g;
      item.clipped = gathered.clipped;
      item.clip = gathered.clip;
      gathered.rect->GetPlacedWorldCorners(gathered.local, item.corners);
      item.color = g->color;
      item.order = order++;
      if (auto* image = dynamic_cast<Image*>(g)) {
        item.kind = UIDrawItem::Kind::Image;
        item.sprite = &image->sprite;
        // The radius grows and shrinks with the element, as its rectangle does on screen.
        const float across = (item.corners[1] - item.corners[0]).magnitude();
        if (image->cornerRadius > 0 && gathered.local.width > 0)
          item.cornerPixels = image->cornerRadius * across / gathered.local.width;
      } else if (auto* text = dynamic_cast<Text*>(g)) {
        item.kind = UIDrawItem::Kind::Text;
        item.text = &text->text;
        item.fontPixels = static_cast<float>(text->fontSize) * std::fabs(g->transform().lossyScale().y);
        item.alignment = text->alignment;
        item.outline = text->outline;
      }
      out.push_back(item);
    }
  }
}

Vector3 UIConvert::WorldToScreen(const Camera& camera, Vector3 world) {
  return camera.WorldToScreenPoint(world);
}

Vector2 UIConvert::ScreenToLocal(const RectTransform& rect, Vector2 screenPoint) {
  return rect.WorldToLocal({screenPoint.x, screenPoint.y, 0});
}

Vector2 UIConvert::ScreenToCanvas(const Canvas& canvas, Vector2 screenPoint) {
  const auto* rt = canvas.GetComponent<RectTransform>();
  if (!rt) return screenPoint;
  const Vector2 local = rt->WorldToLocal({screenPoint.x, screenPoint.y, 0});
  const Rect r = rt->rect();
  return {local.x - r.x, local.y - r.y};
}

}  // namespace kb
