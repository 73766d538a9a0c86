// The interface tree headless: canvas scaling, layout, hit tests, clicks and the draw list.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/headless_game.h"

using namespace kb;

namespace {

// Each test starts with one canvas under a headless game. Where a test sets no screen size, its
// numbers rest on a 1080x1920 screen: the centre is {540, 960} and the scale is 1, so canvas units
// and pixels are the same.
class InterfaceTree : public ::testing::Test {
 protected:
  test::HeadlessGame game;
  Canvas* canvas = nullptr;

  void SetUp() override {
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<RectTransform>();
    canvas = &root.AddComponent<Canvas>();
  }

  // A null parent puts the element directly under the canvas. The order of calls matters: among
  // siblings, the one made later draws on top and is hit first.
  RectTransform& Element(const std::string& name, Transform* parent = nullptr) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetParent(parent ? parent : &canvas->transform(), false);
    return go.AddComponent<RectTransform>();
  }

  // A button of the given size at the canvas centre offset, with an image that catches taps.
  Button& MakeButton(const std::string& name, Vector2 at, Vector2 size, std::vector<std::string>& clicks) {
    RectTransform& rt = Element(name);
    rt.sizeDelta = size;
    rt.SetAnchoredPosition(at);
    rt.gameObject().AddComponent<Image>();
    auto& b = rt.gameObject().AddComponent<Button>();
    // The name is copied but clicks is held by reference, so the caller's vector has to outlive
    // the last click on the button.
    b.onClick.AddListener([&clicks, name] { clicks.push_back(name); });
    return b;
  }
};

TEST_F(InterfaceTree, TheReferenceLayoutScalesToTheScreenAndKeepsEdgeAnchors) {
  RectTransform& corner = Element("corner");
  corner.anchorMin = corner.anchorMax = {1, 1};  // top right
  corner.pivot = {1, 1};
  corner.sizeDelta = {200, 100};
  // Anchor and pivot are both the top right corner, so this is the gap between the two corners in
  // canvas units. At scale 0.5 it comes to 10 and 15 pixels.
  corner.SetAnchoredPosition({-20, -30});
  struct Case {
    int w, h;
    float scale;
  };
  // A phone of the reference shape at half size, and a taller one (scale blends both ratios).
  for (const Case c : {Case{540, 960, 0.5f}, Case{1080, 2400, 1.1180340f}}) {
    Screen::SetSize(c.w, c.h);
    game.StepFrames(1);
    // Against 1080x1920, a 1080x2400 screen has the ratios 1 and 1.25. The expected scale is their
    // geometric mean, sqrt(1.25) = 1.1180340; a plain average would give 1.125.
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h;
    const Rect r = corner.screenRect();
    EXPECT_NEAR(r.x + r.width, c.w - 20 * c.scale, 1e-3f) << "right edge stays 20 units in";
    EXPECT_NEAR(r.y + r.height, c.h - 30 * c.scale, 1e-3f) << "top edge stays 30 units down";
    EXPECT_NEAR(r.width, 200 * c.scale, 1e-3f);
  }
}

// Told to match the width on narrower screens, a tall phone lays out as the reference shape does
// across (the same scale per screen width) and gives its extra height to the top and bottom
// edges; the reference shape and wider screens scale as before, to the bit.
TEST_F(InterfaceTree, ANarrowerScreenCanMatchTheWidthAlone) {
  RectTransform& top = Element("top");
  top.anchorMin = top.anchorMax = top.pivot = {0.5f, 1};
  top.sizeDelta = {1000, 100};
  top.SetAnchoredPosition({0, -40});
  struct Case {
    const char* name;
    int w, h;
    bool narrower;
  };
  const Case cases[] = {{"reference 1080x1920", 1080, 1920, false},
                        {"reference 540x960", 540, 960, false},
                        {"wide 1920x1080", 1920, 1080, false},
                        {"phone 1170x2532", 1170, 2532, true},
                        {"tall 720x1680", 720, 1680, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetSize(c.w, c.h);
    canvas->matchWidthWhenNarrower = false;
    // The baseline is read at the same size with the option off, and before any frame is stepped,
    // so scaleFactor has to follow the new screen size at once.
    const float blended = canvas->scaleFactor();
    canvas->matchWidthWhenNarrower = true;
    game.StepFrames(1);
    const float scale = canvas->scaleFactor();
    if (!c.narrower) {
      // Exact equality on purpose: for these shapes the option may not change even the rounding.
      EXPECT_EQ(scale, blended);
      continue;
    }
    // For 1170x2532 this is 1170 / 1080 = 1.0833, where blending with the height ratio of 1.3188
    // would give about 1.195.
    EXPECT_FLOAT_EQ(scale, c.w / 1080.0f);
    const Rect r = top.screenRect();
    EXPECT_NEAR(r.width, c.w * 1000.0f / 1080.0f, 1e-2f) << "as wide a share of the screen as on 9:16";
    EXPECT_NEAR(r.y + r.height, c.h - 40 * scale, 1e-2f) << "still 40 units below the top edge";
  }
}

TEST_F(InterfaceTree, StretchedElementsFollowTheirParentAndScale) {
  RectTransform& panel = Element("panel");
  panel.sizeDelta = {600, 400};
  RectTransform& fill = Element("fill", &panel.transform());
  fill.anchorMin = {0, 0};
  fill.anchorMax = {1, 1};
  fill.sizeDelta = {-20, -20};  // a 10-unit margin all round
  // With stretched anchors sizeDelta is added to the parent's size, so the width is 600 - 20 = 580
  // and the left edge lies at 540 - 290 = 250. No frame is stepped before asking, so screenRect
  // has to work from the fields as they stand.
  const Rect inside = fill.screenRect();
  EXPECT_NEAR(inside.width, 580, 1e-3f);
  EXPECT_NEAR(inside.x, 540 - 290, 1e-3f);
  // Halving the panel about its centre halves the child's 580 to 290 and leaves the shared centre
  // at 540.
  panel.transform().SetLocalScale({0.5f, 0.5f, 1});
  EXPECT_NEAR(fill.screenRect().width, 290, 1e-3f) << "the parent's scale carries the child";
  EXPECT_NEAR(fill.screenRect().center().x, 540, 1e-3f);
}

TEST_F(InterfaceTree, TheTopmostTapTargetTakesTheTapAndHiddenOnesDoNot) {
  std::vector<std::string> clicks;
  Button& below = MakeButton("below", {0, 0}, {400, 400}, clicks);
  Button& above = MakeButton("above", {0, 0}, {200, 200}, clicks);
  UISystem& ui = UISystem::Current();
  const Vector2 centre{540, 960};
  EXPECT_EQ(ui.ButtonAt(centre), &above) << "later siblings draw on top";
  // 150 to the right is outside the upper button, which reaches 100 from the centre, but inside
  // the lower one, which reaches 200.
  EXPECT_EQ(ui.ButtonAt({540 + 150, 960}), &below);
  EXPECT_EQ(ui.Raycast({10, 10}), nullptr);

  struct Case {
    std::string change;
    std::function<void()> apply, undo;
  };
  Image& aboveImage = *above.GetComponent<Image>();
  // Each case takes the upper button out of the hit test by a different route. Its undo has to
  // restore the scene fully, since the next case starts from it.
  const Case cases[] = {
      {"inactive", [&] { above.gameObject().SetActive(false); }, [&] { above.gameObject().SetActive(true); }},
      {"not a raycast target", [&] { aboveImage.raycastTarget = false; },
       [&] { aboveImage.raycastTarget = true; }},
      {"image disabled", [&] { aboveImage.SetEnabled(false); }, [&] { aboveImage.SetEnabled(true); }},
      {"scaled to zero", [&] { above.transform().SetLocalScale(Vector3::zero()); },
       [&] { above.transform().SetLocalScale(Vector3::one()); }},
  };
  for (const Case& c : cases) {
    c.apply();
    EXPECT_EQ(ui.ButtonAt(centre), &below) << c.change;
    c.undo();
    EXPECT_EQ(ui.ButtonAt(centre), &above) << "after undoing: " << c.change;
  }
}

TEST_F(InterfaceTree, AClickIsAPressAndReleaseOverTheSameButton) {
  std::vector<std::string> clicks;
  MakeButton("start", {0, 0}, {300, 300}, clicks);
  // This button spans y 1310 to 1610 and the first one 810 to 1110, so 960 and 1460 in the points
  // below pick one or the other.
  Button& off = MakeButton("off", {0, 500}, {300, 300}, clicks);
  UISystem& ui = UISystem::Current();

  EXPECT_TRUE(ui.PointerDown(0, {540, 960}));
  EXPECT_TRUE(ui.IsPointerOverInterface(0));
  EXPECT_TRUE(clicks.empty()) << "nothing happens on the press";
  // The release is 20 pixels off the press in both directions: what counts is that it is over the
  // same button, not at the same point.
  EXPECT_TRUE(ui.PointerUp(0, {560, 980}));
  EXPECT_EQ(clicks, std::vector<std::string>{"start"});
  EXPECT_FALSE(ui.IsPointerOverInterface(0));

  ui.PointerDown(0, {540, 960});
  ui.PointerUp(0, {540, 1460});  // slid onto another button
  // Neither button clicks, the one pressed nor the one released over, so the count stays at one.
  EXPECT_EQ(clicks.size(), 1u);

  off.interactable = false;
  EXPECT_TRUE(ui.PointerDown(1, {540, 1460})) << "a button that cannot answer still takes the tap";
  ui.PointerUp(1, {540, 1460});
  EXPECT_EQ(clicks.size(), 1u);

  // The return value tells whether the interface took the touch. A touch that began on empty
  // screen is refused on its release as well.
  EXPECT_FALSE(ui.PointerDown(2, {50, 50})) << "empty screen is the game's";
  EXPECT_FALSE(ui.IsPointerOverInterface(2));
  EXPECT_FALSE(ui.PointerUp(2, {50, 50}));
}

TEST_F(InterfaceTree, AuthoredClickActionsCallTheBoundOperation) {
  std::vector<std::string> clicks;
  Button& b = MakeButton("b", {0, 0}, {100, 100}, clicks);
  Button& target = MakeButton("target", {0, 300}, {100, 100}, clicks);
  // b's click presses target, through an authored binding by operation name.
  b.onClick.bindings.push_back({Ref<Object>(&target), "Click", {}});
  // The tap lands on b alone, as target sits 300 units higher, yet two names are recorded: the
  // binding runs target's Click, then b's own listener runs. That listener was added before the
  // binding, so the order comes from the kind of action and not from when it was added.
  UISystem::Current().PointerDown(0, {540, 960});
  UISystem::Current().PointerUp(0, {540, 960});
  EXPECT_EQ(clicks, (std::vector<std::string>{"target", "b"}))
      << "authored actions run before code listeners";
}

TEST_F(InterfaceTree, TheDrawListWalksCanvasesInOrderWithResolvedCorners) {
  RectTransform& bg = Element("bg");
  bg.sizeDelta = {1080, 1920};
  bg.gameObject().AddComponent<Image>().sprite = "ui/bg.png";
  RectTransform& label = Element("label", &bg.transform());
  label.sizeDelta = {400, 80};
  Text& text = label.gameObject().AddComponent<Text>();
  text.text = "Level: 1";
  text.fontSize = 60;
  GameObject& overlayRoot = GameObject::Create("Overlay");
  overlayRoot.AddComponent<RectTransform>();
  // The fixture's canvas keeps its default order, so 5 puts this one after it in the draw list and
  // ahead of it in hit tests.
  overlayRoot.AddComponent<Canvas>().sortingOrder = 5;
  GameObject& veil = GameObject::Create("veil");
  veil.transform().SetParent(&overlayRoot.transform(), false);
  veil.AddComponent<RectTransform>();
  veil.AddComponent<Image>().color = Color(0, 0, 0, 0.5f);
  Screen::SetSize(540, 960);

  std::vector<UIDrawItem> items;
  // No frame is stepped after the resize, so collecting has to lay the tree out for 540x960
  // itself; with the old layout the corner and font checks below would fail.
  UISystem::Current().CollectDrawList(items);
  // One item for each graphic: the two images and the text. The canvas roots carry no graphic and
  // add nothing.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(*items[0].sprite, "ui/bg.png");
  EXPECT_NEAR(items[0].corners[2].x, 540, 1e-3f);
  EXPECT_EQ(items[1].kind, UIDrawItem::Kind::Text);
  EXPECT_EQ(*items[1].text, "Level: 1");
  EXPECT_NEAR(items[1].fontPixels, 30.0f, 1e-4f) << "half-size screen, half-size text";
  EXPECT_EQ(items[2].graphic, veil.GetComponent<Image>()) << "the higher sorting order draws last";
  EXPECT_EQ(UISystem::Current().Raycast({270, 480}), veil.GetComponent<Image>()) << "and is hit first";
  // The veil keeps its default size, which covers the centre but not this point 20 pixels above
  // the bottom edge, so the tap reaches the background of the lower canvas.
  EXPECT_EQ(UISystem::Current().Raycast({270, 20}), bg.GetComponent<Image>());
}

TEST_F(InterfaceTree, WorldScreenAndCanvasConversions) {
  GameObject& cam = GameObject::Create("cam");
  cam.SetTag("MainCamera");
  Camera& camera = cam.AddComponent<Camera>();
  // The camera is moved back along z so that the origin lies straight ahead of it and projects to
  // the middle of the screen.
  cam.transform().SetPosition({0, 0, -10});
  const Vector3 screen = UIConvert::WorldToScreen(camera, {0, 0, 0});
  EXPECT_NEAR(screen.x, 540, 1e-2f);
  EXPECT_NEAR(screen.y, 960, 1e-2f);

  Screen::SetSize(540, 960);
  game.StepFrames(1);
  // The screen is half the reference size, so 270 pixels / 0.5 = 540 units.
  EXPECT_NEAR(UIConvert::ScreenToCanvas(*canvas, {270, 480}).x, 540, 1e-3f) << "reference units";
  RectTransform& box = Element("box");
  box.sizeDelta = {100, 100};
  // The anchors are set before the position because anchoredPosition is measured from them; at the
  // lower left corner it is simply pixels divided by scale, 100 / 0.5 = 200 and 50 / 0.5 = 100.
  box.anchorMin = box.anchorMax = {0, 0};
  box.SetPosition({100, 50, 0});
  EXPECT_NEAR(box.anchoredPosition.x, 200, 1e-3f) << "100 pixels at scale 0.5";
  EXPECT_NEAR(box.anchoredPosition.y, 100, 1e-3f);
  // The point is 10 pixels to the right of the box's position, which is 20 units at scale 0.5.
  EXPECT_NEAR(UIConvert::ScreenToLocal(box, {110, 50}).x, 20, 1e-3f);
}

}  // namespace

namespace {

TEST_F(InterfaceTree, TapsFromTheInputQueueClickAndCountAsOverTheInterface) {
  std::vector<std::string> clicks;
  MakeButton("start", {0, 0}, {300, 300}, clicks);
  // These go through Input and are handled in the next stepped frame, unlike the tests that call
  // UISystem directly and see the result at once.
  Input::PointerDown(3, {540, 960});
  Input::PointerDown(4, {50, 50});
  game.StepFrames(1);
  EXPECT_TRUE(Input::IsFingerOverUI(3));
  EXPECT_FALSE(Input::IsFingerOverUI(4)) << "a touch off the interface is the game's";
  EXPECT_TRUE(clicks.empty());
  Input::PointerUp(3, {540, 960});
  Input::PointerUp(4, {50, 50});
  game.StepFrames(1);
  EXPECT_EQ(clicks, std::vector<std::string>{"start"}) << "clicked once, on the release";
  // Further frames with no new input must not repeat the click.
  game.StepFrames(3);
  EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace

namespace {

TEST_F(InterfaceTree, AMaskClipsItsDescendantsDrawingAndTaps) {
  RectTransform& bar = Element("bar");
  bar.sizeDelta = {500, 50};
  bar.gameObject().AddComponent<RectMask>();
  RectTransform& fill = Element("fill", &bar.transform());
  fill.sizeDelta = {500, 50};
  fill.SetAnchoredPosition({-400, 0});  // mostly slid out to the left
  fill.gameObject().AddComponent<Image>();
  std::vector<UIDrawItem> items;
  UISystem::Current().CollectDrawList(items);
  // The bar has a mask but no graphic, so the fill is the only item.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].clipped);
  // The bar is centred on {540, 960}: 540 - 250 = 290 and 960 - 25 = 935.
  EXPECT_EQ(items[0].clip, (Rect{290, 935, 500, 50}));
  EXPECT_NEAR(items[0].corners[0].x, 540 - 250 - 400, 1e-3f) << "the quad is whole; the clip cuts it";
  // The fill runs from x -110 to 390 and the bar from 290 to 790, so only 290 to 390 shows. 300
  // lies in that strip, while 100 is on the fill but outside the bar.
  EXPECT_NE(UISystem::Current().Raycast({300, 960}), nullptr) << "the part inside the bar";
  EXPECT_EQ(UISystem::Current().Raycast({100, 960}), nullptr) << "the part outside the bar";
}

}  // namespace

namespace {

// Many points asked at once (the bot tries every button's centre in one look) get the answers
// each would get alone: across canvases in their order, through stretched, scaled and turned
// parents and under a mask.
TEST_F(InterfaceTree, ManyPointsAtOnceGetTheAnswersEachGetsAlone) {
  std::vector<std::string> clicks;
  Button& wide = MakeButton("wide", {0, 0}, {800, 800}, clicks);
  RectTransform& panel = Element("panel");
  panel.sizeDelta = {400, 300};
  panel.SetAnchoredPosition({-200, 500});
  panel.transform().SetLocalScale({1.5f, 0.75f, 1});
  panel.transform().SetLocalRotation(Quaternion::Euler({0, 0, 20}));
  RectTransform& inset = Element("inset", &panel.transform());
  inset.anchorMin = {0, 0};
  inset.anchorMax = {1, 1};
  inset.sizeDelta = {-100, -60};
  inset.gameObject().AddComponent<Image>();
  RectTransform& bar = Element("bar");
  bar.sizeDelta = {500, 50};
  bar.SetAnchoredPosition({0, -700});
  bar.gameObject().AddComponent<RectMask>();
  RectTransform& fill = Element("fill", &bar.transform());
  fill.sizeDelta = {500, 50};
  fill.SetAnchoredPosition({-400, 0});
  fill.gameObject().AddComponent<Image>();

  GameObject& overlay = GameObject::Create("Overlay");
  overlay.AddComponent<RectTransform>();
  overlay.AddComponent<Canvas>().sortingOrder = 5;
  GameObject& badge = GameObject::Create("badge");
  badge.transform().SetParent(&overlay.transform(), false);
  badge.AddComponent<RectTransform>().sizeDelta = {100, 100};
  Image& badgeImage = badge.AddComponent<Image>();

  UISystem& ui = UISystem::Current();
  // One layout serves all the queries that follow: HitTestLaidOut and RaycastAsLaidOut answer from
  // it. The scene must not change between here and those calls, or the answers would be for the
  // old places.
  ui.LayOutForHitTests();
  std::vector<Vector2> points;
  // 31 columns by 41 rows, both screen edges included. The smallest target is the visible strip of
  // the fill, x 290 to 390 and y 235 to 285, which the grid meets at {324, 240} and {360, 240}; a
  // coarser step could miss it and fail the check on seen.
  for (float x = 0; x <= 1080; x += 36)
    for (float y = 0; y <= 1920; y += 48) points.push_back({x, y});
  // Sized beforehand, because the results are written through a span, which cannot grow the
  // vector.
  std::vector<Graphic*> hits(points.size());
  ui.HitTestLaidOut(points, hits);
  std::set<const Graphic*> seen;
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(hits[i], ui.RaycastAsLaidOut(points[i])) << points[i].x << ", " << points[i].y;
    seen.insert(hits[i]);
  }
  for (const Graphic* g : {static_cast<const Graphic*>(wide.GetComponent<Image>()),
                           static_cast<const Graphic*>(inset.GetComponent<Image>()),
                           static_cast<const Graphic*>(fill.GetComponent<Image>()),
                           static_cast<const Graphic*>(&badgeImage), static_cast<const Graphic*>(nullptr)})
    EXPECT_TRUE(seen.count(g)) << "the grid reaches every graphic and the open screen";
  const Vector2 centre{540, 960};
  Graphic* top = nullptr;
  ui.HitTestLaidOut(std::span<const Vector2>(&centre, 1), std::span<Graphic*>(&top, 1));
  EXPECT_EQ(top, &badgeImage) << "the canvas drawn last takes the tap";
  // 300 to the right is past the badge, which reaches 50 from the centre, and still within the
  // wide button, which reaches 400.
  EXPECT_EQ(UISystem::ButtonAbove(ui.RaycastAsLaidOut({540 + 300, 960})), &wide);

  // The inset's own corners (worked out up its chain of parents) bound where it takes taps:
  // just inside each corner it does, just outside it does not.
  Vector3 c[4];
  inset.GetWorldCorners(c);
  // The mean of the four corners is the centre even when the rectangle is turned and unevenly
  // scaled.
  const Vector3 mid = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
  std::vector<Vector2> nearCorners;
  for (const Vector3& corner : c) {
    const Vector3 out = corner - mid;
    // Points are pushed in pairs, the inner at 98% of the way from centre to corner and the outer
    // at 102%. Even indexes are therefore inside and i / 2 is the corner, which the check below
    // relies on.
    nearCorners.push_back({mid.x + out.x * 0.98f, mid.y + out.y * 0.98f});
    nearCorners.push_back({mid.x + out.x * 1.02f, mid.y + out.y * 1.02f});
  }
  std::vector<Graphic*> nearHits(nearCorners.size());
  ui.HitTestLaidOut(nearCorners, nearHits);
  for (size_t i = 0; i < nearCorners.size(); ++i)
    EXPECT_EQ(nearHits[i] == inset.GetComponent<Image>(), i % 2 == 0) << "corner " << i / 2;

  // A tap's own hit test lays everything out first, what is hidden too: an element moved by its
  // fields alone is found where it now is, and a hidden one is placed for when it shows.
  RectTransform& badgeRect = *badge.GetComponent<RectTransform>();
  // The field is written directly, with no setter call and no frame step, so only the layout done
  // by Raycast can bring the badge to its new place, {840, 1560}.
  badgeRect.anchoredPosition = {300, 600};
  inset.gameObject().SetActive(false);
  inset.anchoredPosition = {12, 34};
  EXPECT_EQ(ui.Raycast({540 + 300, 960 + 600}), &badgeImage);
  EXPECT_NE(ui.Raycast(centre), &badgeImage);
  // Nothing but the Raycast calls has run since the inset was hidden and moved, so these values
  // show that they placed hidden elements too.
  EXPECT_EQ(inset.transform().localPosition().x, 12);
  EXPECT_EQ(inset.transform().localPosition().y, 34);
}

}  // namespace

namespace {

TEST_F(InterfaceTree, ReleasesInOneSnapshotSeeWhatAnEarlierClickChanged) {
  // Two fingers on one button; the first release clicks it, and its click brings another
  // button over it, so the second release, over the same point, is over the new one.
  std::vector<std::string> clicks;
  // This listener is added after the one from MakeButton, so the click is recorded and the new
  // button is built while the releases of the same frame are still being handled.
  MakeButton("under", {0, 0}, {300, 300}, clicks).onClick.AddListener([this, &clicks] {
    auto& rt = *MakeButton("over", {600, 0}, {300, 300}, clicks).GetComponent<RectTransform>();
    rt.SetAnchoredPosition({0, 0});
  });
  Input::PointerDown(1, {540, 960});
  Input::PointerDown(2, {545, 965});
  game.StepFrames(1);
  // Both releases are queued before one StepFrames call, so the second is judged after the first
  // one's click has changed the tree.
  Input::PointerUp(1, {540, 960});
  Input::PointerUp(2, {545, 965});
  game.StepFrames(1);
  EXPECT_EQ(clicks, std::vector<std::string>{"under"})
      << "the second release is not over the button it pressed";
  // A press and release queued together still make a click. It goes to the new button, now on top,
  // so "under" is not recorded again.
  Input::PointerDown(3, {540, 960});
  Input::PointerUp(3, {540, 960});
  game.StepFrames(2);
  EXPECT_EQ(clicks, (std::vector<std::string>{"under", "over"}));
}

TEST_F(InterfaceTree, APointerAtRestIsOverTheInterfaceAsItStandsWhenAsked) {
  std::vector<std::string> clicks;
  RectTransform& panel = *MakeButton("panel", {0, 0}, {300, 300}, clicks).GetComponent<RectTransform>();
  // The panel spans x 390 to 690 and y 810 to 1110, so {100, 100} is off it.
  Input::PointerDown(0, {100, 100});
  Input::PointerUp(0, {100, 100});
  game.StepFrames(3);  // pressed, released, gone
  ASSERT_TRUE(Input::touches().empty());
  EXPECT_FALSE(Input::IsPointerOverUI()) << "the finger lifted off the interface";
  // With no finger down the pointer stays where it lifted; the interface moves under it.
  panel.SetAnchoredPosition({100 - 540, 100 - 960});
  game.StepFrames(1);
  EXPECT_TRUE(Input::IsPointerOverUI());
  EXPECT_TRUE(Input::IsPointerOverUI()) << "asked again in the frame";
  panel.gameObject().SetActive(false);
  game.StepFrames(1);
  EXPECT_FALSE(Input::IsPointerOverUI());
  // An interface that moves under a resting pointer is not pressed by it.
  EXPECT_TRUE(clicks.empty());
}

}  // namespace
