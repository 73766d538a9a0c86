#pragma once
// The interface as the frame loop, the input layer and the window see it: every canvas laid out
// each frame, hit tests of screen points, taps turned into button clicks, and a read-only draw
// list for the renderer.
//
// Screen points are pixels with the origin at the bottom-left corner (as the camera's screen
// points). A tap belongs to the interface when its press lands on an active Graphic that is a
// raycast target; it clicks the nearest Button above that Graphic (itself included) when it is
// released over the same button.
//
// Input. The system registers its hit test with the input layer, which then answers "over an
// interface element" for every touch, and reads each input snapshot right after the input layer
// made it: a touch that began is pressed here, one that ended is released (a click, at the
// frame's input step, before Start and Update), one that was cancelled is forgotten.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/engine_core.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"

namespace kb {

// One thing to draw, in drawing order (later ones on top).
struct UIDrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  const Graphic* graphic = nullptr;  // valid until the scene changes; read-only
  Vector3 corners[4];                // screen pixels, bottom-left first, counter-clockwise
  Color color;
  const std::string* sprite = nullptr;  // Image
  float cornerPixels = 0;               // Image: the corner radius on screen
  const std::string* text = nullptr;    // Text
  float fontPixels = 0;                 // Text: line height on screen
  TextAlignment alignment = TextAlignment::Center;
  Color outline = Color::clear();  // Text: the rim around its glyphs
  int order = 0;
  // Under a RectMask: show only the part inside `clip` (screen pixels).
  bool clipped = false;
  Rect clip;
};

class UISystem final : public EngineSystem {
 public:
  explicit UISystem(Engine& engine);
  static UISystem& Of(Engine& engine) { return engine.GetOrCreateSystem<UISystem>(engine); }
  static UISystem& Current() { return Of(Engine::Current()); }
  // Without creating one: nullptr when no canvas was ever made.
  static UISystem* Find();

  void InputSnapshot() override;
  void LateFrame(float deltaTime) override;
  void SceneUnloading() override;

  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  // Live canvases in drawing order.
  const std::vector<Canvas*>& canvases();
  void LayoutAll();

  // The topmost raycast-target Graphic under the point, or nullptr.
  Graphic* Raycast(Vector2 screenPoint);
  bool IsOverInterface(Vector2 screenPoint) { return Raycast(screenPoint) != nullptr; }
  // The button a tap at this point would press, or nullptr.
  Button* ButtonAt(Vector2 screenPoint);
  // Raycast for a caller that has just laid everything out (LayoutAll): a walk of its own over
  // each canvas, which the tests hold HitTestLaidOut's answers against.
  Graphic* RaycastAsLaidOut(Vector2 screenPoint);
  // For a caller with many points to try, some worked out from the layout (buttons' centres):
  // every canvas laid out (as LayoutAll), what can take a tap gathered on the way; then each
  // point tried on that, while nothing has changed since. hits[i] is what Raycast(points[i])
  // would give.
  void LayOutForHitTests();
  void HitTestLaidOut(std::span<const Vector2> screenPoints, std::span<Graphic*> hits) const;
  // The enabled button on the graphic or above it: the one a tap on it would press.
  static Button* ButtonAbove(const Graphic* hit);

  // A finger touches the screen: true when the interface takes the tap.
  bool PointerDown(int fingerId, Vector2 screenPoint);
  // The finger lifts: clicks the pressed button when released over it. True when the tap was
  // the interface's.
  bool PointerUp(int fingerId, Vector2 screenPoint);
  // Whether the finger's current tap is the interface's.
  bool IsPointerOverInterface(int fingerId) const;

  // Fills `out` (cleared first) with everything to draw, laid out up to date.
  void CollectDrawList(std::vector<UIDrawItem>& out);

 private:
  struct Gathered {
    Graphic* graphic = nullptr;
    const RectTransform* rect = nullptr;  // the graphic's element
    Rect local;                           // the element's rectangle in its own space
    bool clipped = false;
    Rect clip;
    // The element's corners on the screen, worked out by the first hit test that needs them.
    mutable bool placed = false;
    mutable Vector3 corners[4];
  };
  // What the walk needs of one object, found in one pass over its components: its element, its
  // first mask, and the first few of its enabled graphics (in order).
  struct Parts {
    static constexpr size_t kFewGraphics = 4;
    const RectTransform* rect = nullptr;
    const RectMask* mask = nullptr;
    Graphic* graphics[kFewGraphics] = {};
    size_t graphicCount = 0;
    bool moreGraphics = false;  // past the first few: GatherOwn finds them all again
  };
  static void FindParts(const GameObject& go, Parts& parts);
  static void Gather(const Transform& t, const Rect* parentRect, bool clipped, Rect clip,
                     std::vector<Gathered>& out);
  // The graphics of one object with an element (and the clip its mask adds for its children).
  static void GatherOwn(const GameObject& go, const RectTransform* rt, const Rect& own, bool& clipped,
                        Rect& clip, std::vector<Gathered>& out);
  // The same from the object's parts as FindParts found them.
  static void GatherParts(const GameObject& go, const Parts& parts, const Rect& own, bool& clipped,
                          Rect& clip, std::vector<Gathered>& out);
  // Fills `out` (cleared first) with the canvas's tree.
  static void GatherCanvas(const Canvas& canvas, std::vector<Gathered>& out);
  // The canvas laid out (Canvas::Layout) and its tree gathered in the same walk.
  static void LayOutAndGather(Canvas& canvas, std::vector<Gathered>& out);
  static void LayOutAndGatherChildren(const Transform& t, const RectTransform* rt, const Rect& own,
                                      bool clipped, Rect clip, std::vector<Gathered>& out);
  // Whether the gathered graphic takes a tap at the point.
  static bool Catches(const Gathered& g, Vector2 screenPoint);
  struct Press {
    int fingerId = 0;
    Ref<Button> button;
  };
  void SortCanvases();
  // Hit tests while the input is read: the input layer's (through its hit test) and this
  // system's own presses and releases share one layout of the snapshot.
  Graphic* SnapshotRaycast(Vector2 screenPoint);
  Graphic* RaycastForTap(Vector2 screenPoint);
  void ReadSnapshot();

  Engine& _engine;
  std::vector<Ref<Canvas>> _canvasRefs;
  std::vector<Canvas*> _sorted;
  std::vector<Press> _presses;
  std::vector<Gathered> _scratch;
  std::vector<std::vector<Gathered>> _byCanvas;  // LayOutForHitTests: each canvas's gathered tree
  size_t _laidOutCanvases = 0;
  std::optional<uint64_t> _snapshotLayoutFrame;  // the frame whose input the layout is of
  bool _readingSnapshot = false;
};

// Conversions between the world, the screen and a canvas.
class UIConvert {
 public:
  UIConvert() = delete;
  // A world point as the camera sees it, in screen pixels (z: its depth in front of the camera).
  static Vector3 WorldToScreen(const Camera& camera, Vector3 world);
  // A screen point in an element's local space.
  static Vector2 ScreenToLocal(const RectTransform& rect, Vector2 screenPoint);
  // A screen point as a canvas's reference units, from the canvas's bottom-left corner.
  static Vector2 ScreenToCanvas(const Canvas& canvas, Vector2 screenPoint);
};

}  // namespace kb
