// The interface pass: what is drawn is where the interface's hit test finds it, text lands in
// its label's rectangle, and fading an image fades what is drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui.h"
#include "render/offscreen_renderer.h"

using namespace kb;
using kb::test::OffscreenRenderer;
using kb::test::PixelAt;
using kb::test::Rgb;
using kb::test::Share;

namespace {

// As plain bytes the fill {1, 0, 1, 1} is 255, 0, 255 and passes, while the camera's default
// background of 0.35, 0.6, 0.9 is about 89, 153, 230 and fails on red and on green. A box around
// magenta pixels therefore measures the element and not the backdrop.
bool Magenta(Rgb c) {
  return c.r > 200 && c.b > 200 && c.g < 60;
}

class InterfacePicture : public ::testing::Test {
 protected:
  OffscreenRenderer view;
  RectTransform* canvasRect = nullptr;

  // The view member has already built the game by the time this runs, so objects can be created
  // here. Element() dereferences canvasRect, so the canvas has to exist before a test adds its
  // first element.
  void SetUp() override {
    OffscreenRenderer::AddCamera({0, 5, -10}, 15);
    GameObject& root = GameObject::Create("Canvas");
    canvasRect = &root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>();
  }

  RectTransform& Element(const char* name, Vector2 at, Vector2 size) {
    GameObject& go = GameObject::Create(name);
    // The element hangs under the canvas before its size and position are given, so both are set
    // with the parent in place.
    go.transform().SetParent(&canvasRect->transform(), false);
    RectTransform& rt = go.AddComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.SetAnchoredPosition(at);
    return rt;
  }
};

// The bounding box of the pixels for which pred holds: x0, y0, x1, y1 (inclusive), bottom-left origin.
template <class Pred>
std::array<int, 4> BoundingBox(const render::PixelImage& image, Pred pred) {
  // The box starts inside out, so the first hit sets all four edges: a lone pixel at (5, 7) gives
  // 5, 7, 5, 7. With no hit, x1 stays -1, below x0, which is how a caller recognises an empty
  // result.
  std::array<int, 4> box{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (pred(PixelAt(image, x, y))) {
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
      }
  return box;
}

TEST_F(InterfacePicture, TheDrawnStartButtonIsWhereTheHitTestFindsIt) {
  // These numbers exceed the 270-pixel width of the picture, so the expected edges below are taken
  // from screenRect() and not from here.
  RectTransform& start = Element("Start", {120, -500}, {520, 180});
  start.gameObject().AddComponent<Image>().color = {1, 0, 1, 1};
  Button& button = start.gameObject().AddComponent<Button>();
  // Draw() does not step the game, so one frame is run first for the newly added components.
  view.game().StepFrames(1);
  const render::PixelImage image = view.Draw();
  const auto box = BoundingBox(image, Magenta);
  // Fatal on purpose: with an empty box the edge and tap checks below would compare meaningless
  // coordinates.
  ASSERT_GE(box[2], box[0]) << "the button is drawn";

  const Rect laid = start.screenRect();
  EXPECT_NEAR(box[0], laid.x, 1.5);
  EXPECT_NEAR(box[1], laid.y, 1.5);
  // The box holds the last drawn pixel, the rectangle its far edge. A rectangle at x 10 and 100
  // wide covers pixels 10 to 109, so 109 + 1 is compared with 110.
  EXPECT_NEAR(box[2] + 1, laid.x + laid.width, 1.5);
  EXPECT_NEAR(box[3] + 1, laid.y + laid.height, 1.5);
  UISystem& ui = UISystem::Current();
  // Just inside each drawn corner the tap presses the button; just outside it misses.
  for (const Vector2 inside : {Vector2{box[0] + 1.5f, box[1] + 1.5f}, Vector2{box[2] - 0.5f, box[3] - 0.5f}})
    EXPECT_EQ(ui.ButtonAt(inside), &button) << inside.x << "," << inside.y;
  // Both points leave the button sideways while their height stays 5 pixels within it, so a hit
  // here can be blamed on the left or right edge alone.
  for (const Vector2 outside : {Vector2{box[0] - 2.0f, box[1] + 5.0f}, Vector2{box[2] + 3.0f, box[3] - 5.0f}})
    EXPECT_EQ(ui.ButtonAt(outside), nullptr) << outside.x << "," << outside.y;
}

TEST_F(InterfacePicture, ALabelsTextIsDrawnInsideItsRectangleOnly) {
  RectTransform& label = Element("Level", {0, 700}, {600, 140});
  Text& text = label.gameObject().AddComponent<Text>();
  text.text = "LEVEL 12";
  text.fontSize = 90;
  text.color = {1, 1, 1, 1};
  view.game().StepFrames(1);
  const render::PixelImage image = view.Draw();
  const Rect r = label.screenRect();
  const auto white = [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; };
  // Share() leaves out its upper bounds, so the rectangle's far edges are passed without
  // subtracting one.
  const double inside = Share(image, static_cast<int>(r.x), static_cast<int>(r.y),
                              static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height), white);
  EXPECT_GT(inside, 0.05) << "the letters";
  // A label filled solid white would pass the lower bound; this one tells letters from a slab.
  EXPECT_LT(inside, 0.6);
  // The search covers the whole picture, not just the label, so a stray white pixel elsewhere
  // stretches the box and fails the edge checks.
  const auto box = BoundingBox(image, white);
  EXPECT_GE(box[0], r.x - 1);
  EXPECT_LE(box[2], r.x + r.width + 1);
  EXPECT_GE(box[1], r.y - 1);
  EXPECT_LE(box[3], r.y + r.height + 1);
  // Centred: as much room on the left of the text as on its right.
  EXPECT_NEAR(box[0] - r.x, r.x + r.width - box[2], 4.0);
}

// A "T" is heavy at its top and an "L" at its left: a flipped or mirrored glyph atlas shows.
TEST_F(InterfacePicture, TextIsUprightAndNotMirrored) {
  RectTransform& label = Element("Glyph", {0, 0}, {400, 400});
  Text& text = label.gameObject().AddComponent<Text>();
  text.fontSize = 300;
  const auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  // The corners are inclusive, as BoundingBox() returns them, hence the + 1 for Share(). The
  // result is a share and not a number of pixels, so compare strips of equal size.
  const auto count = [&](const render::PixelImage& image, int x0, int y0, int x1, int y1) {
    return Share(image, x0, y0, x1 + 1, y1 + 1, white);
  };
  text.text = "T";
  view.game().StepFrames(1);
  render::PixelImage image = view.Draw();
  auto b = BoundingBox(image, white);
  // More than 20 rows guarantees a band of at least 21 / 6 = 3, enough for the strips below to
  // mean something.
  ASSERT_GT(b[3] - b[1], 20);
  const int band = (b[3] - b[1]) / 6;
  EXPECT_GT(count(image, b[0], b[3] - band, b[2], b[3]), 2 * count(image, b[0], b[1], b[2], b[1] + band))
      << "the bar of the T is at the top";

  text.text = "L";
  // No frame is stepped after the text changes, so this draw has to pick up the new string by
  // itself.
  image = view.Draw();
  b = BoundingBox(image, white);
  const int column = (b[2] - b[0]) / 6;
  EXPECT_GT(count(image, b[0], b[1], b[0] + column, b[3]), 2 * count(image, b[2] - column, b[1], b[2], b[3]))
      << "the stem of the L is on the left";
  EXPECT_GT(count(image, b[0], b[1], b[2], b[1] + column), 2 * count(image, b[0], b[3] - column, b[2], b[3]))
      << "its foot at the bottom";
}

TEST_F(InterfacePicture, AnImagesAlphaFadesWhatIsDrawn) {
  RectTransform& panel = Element("Panel", {0, 0}, {600, 600});
  Image& image = panel.gameObject().AddComponent<Image>();
  image.color = {1, 0, 1, 1};
  view.game().StepFrames(1);
  const Rect r = panel.screenRect();
  const int cx = static_cast<int>(r.x + r.width / 2), cy = static_cast<int>(r.y + r.height / 2);
  const Rgb opaque = PixelAt(view.Draw(), cx, cy);
  image.SetAlpha(0.5f);
  const Rgb half = PixelAt(view.Draw(), cx, cy);
  image.SetAlpha(0);
  const Rgb gone = PixelAt(view.Draw(), cx, cy);
  EXPECT_TRUE(Magenta(opaque));
  // Plain averaging of 255 red with a background of 89 gives about 172, a drop of 83, and green
  // rises from 0 to about 76. Both margins leave room for rounding and blending differences.
  EXPECT_LT(half.r, opaque.r - 40);
  EXPECT_GT(half.g, opaque.g + 20) << "the scene shows through";
  EXPECT_FALSE(Magenta(gone));
  EXPECT_LT(gone.r, half.r);
}

// A rounded image: the corner's outside is left clear, its arc is smoothed over a pixel (pixels
// part way between the image and the scene), and the straight sides stay sharp and full.
TEST_F(InterfacePicture, RoundedCornersAreClearOutsideAndSmoothAlongTheirArc) {
  RectTransform& panel = Element("Panel", {0, 0}, {600, 600});
  Image& image = panel.gameObject().AddComponent<Image>();
  image.color = {1, 0, 1, 1};
  image.cornerRadius = 120;
  view.game().StepFrames(1);
  const render::PixelImage rounded = view.Draw();
  image.cornerRadius = 0;
  const render::PixelImage square = view.Draw();
  image.color.a = 0;
  const render::PixelImage scene = view.Draw();
  const Rect r = panel.screenRect();
  const float radius = 120 * r.width / 600;
  const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
  EXPECT_TRUE(Magenta(PixelAt(square, x0 + 1, y0 + 1)));
  EXPECT_FALSE(Magenta(PixelAt(rounded, x0 + 1, y0 + 1))) << "the corner is cut";
  const int mid = static_cast<int>(r.y + r.height / 2);
  EXPECT_TRUE(Magenta(PixelAt(rounded, x0 + 1, mid))) << "the side is whole";
  // Along the corner's arc: some pixels carry part of the image's colour.
  int partial = 0;
  const int reach = static_cast<int>(radius);
  for (int y = y0; y < y0 + reach; ++y)
    for (int x = x0; x < x0 + reach; ++x) {
      const Rgb c = PixelAt(rounded, x, y), behind = PixelAt(scene, x, y);
      partial += c.r > behind.r + 30 && c.r < 255 - 30;
    }
  EXPECT_GT(partial, reach / 2) << "a smoothed edge, not a staircase";
  EXPECT_LT(partial, reach * 4) << "about a pixel wide";
}

}  // namespace
