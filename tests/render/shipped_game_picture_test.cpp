// The shipped game drawn offscreen: the course shows where the camera looks, and the interface's
// text shows inside its labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/input.h"
#include "platform/ui.h"
#include "render/offscreen_renderer.h"

using namespace kb;
using kb::test::OffscreenRenderer;
using kb::test::PixelAt;
using kb::test::Rgb;

namespace {

// Adds up the three channel differences, from 0 for equal colours to 765 between black and white.
int Difference(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Share of the rectangle's pixels that differ clearly between the two pictures.
double Changed(const render::PixelImage& a, const render::PixelImage& b, int x0, int y0, int x1, int y1) {
  // The rectangle is clipped to the picture, and pixels outside it count neither as changed nor
  // towards the total. A difference of 20 in each channel makes 60 and counts; 15 in each makes 45
  // and does not. An empty rectangle gives 0. Both pictures must have the same size.
  int changed = 0, all = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, a.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, a.width); ++x, ++all)
      if (Difference(PixelAt(a, x, y), PixelAt(b, x, y)) > 45) ++changed;
  return all ? static_cast<double>(changed) / all : 0.0;
}

// Hides every look of the scene (meshes and world labels), leaving the sky.
void HideLooks(Engine& engine) {
  // Nothing switches the looks back on, so take the picture of the full scene before calling this.
  for (GameObject* root : engine.activeScene().rootObjects()) {
    for (MeshRenderer* mesh : root->GetComponentsInChildren<MeshRenderer>(true)) mesh->SetEnabled(false);
    for (TextMesh* label : root->GetComponentsInChildren<TextMesh>(true)) label->SetEnabled(false);
  }
}

// Compares exact names and returns the first match, so with duplicate names the result depends on
// the order of the hierarchy. Returns null when there is none.
GameObject* FindNamed(Engine& engine, std::string_view name) {
  for (GameObject* root : engine.activeScene().rootObjects())
    for (Transform* t : root->GetComponentsInChildren<Transform>(true))
      if (t->gameObject().name() == name) return &t->gameObject();
  return nullptr;
}

struct Box {
  int x0, y0, x1, y1;  // inclusive, bottom-left origin; x1 < x0 when empty
};

// Uses the same threshold as Changed(), so both agree on which pixels differ. Two equal pictures
// leave x1 at -1, below x0, which callers must check before using the edges.
Box ChangedBox(const render::PixelImage& a, const render::PixelImage& b) {
  Box box{a.width, a.height, -1, -1};
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (Difference(PixelAt(a, x, y), PixelAt(b, x, y)) > 45) {
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
      }
  return box;
}

// The shipped game before play, once the launch's splash screen has gone.
class ShippedGamePicture : public ::testing::Test {
 protected:
  OffscreenRenderer view;
  void SetUp() override {
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so tests can take a loaded
    // scene for granted.
    ASSERT_TRUE(view.game().LoadScene(0));
    view.game().StepSeconds(10);
  }
  GameObject& Named(const char* name) {
    GameObject* found = FindNamed(view.game().engine(), name);
    // The expectation reports the name, and the throw then ends the test, because a reference
    // cannot stand for a missing object.
    EXPECT_TRUE(found) << name;
    if (!found) throw std::runtime_error(std::string("no ") + name + " in the shipped scene");
    return *found;
  }
};

TEST_F(ShippedGamePicture, TheCourseShowsWhereTheCameraLooksBeforePlay) {
  const render::PixelImage course = view.Draw();
  // The game is not stepped between the two pictures, so nothing has moved and the differences
  // come from the hidden looks. Interface elements are untouched and cancel out.
  HideLooks(view.game().engine());
  const render::PixelImage sky = view.Draw();
  const int w = course.width, h = course.height;
  EXPECT_GT(Changed(course, sky, 0, 0, w, h), 0.02) << "the course's blocks, characters and props";
  // With a height of 480 this is the top 40 rows. A few changed pixels are allowed, since scenery
  // may reach into them.
  EXPECT_LT(Changed(course, sky, 0, h - h / 12, w, h), 0.2) << "the sky at the top stays clear";
}

TEST_F(ShippedGamePicture, TheDiagnosticsOverlayComesWithF3AndItsTextShowsInItsLabels) {
  // The key stays down across one stepped frame, so the game gets a frame in which to see it.
  // Releasing it before stepping could lose the press.
  Input::KeyDown(KeyCode::F3);
  view.game().StepFrames(1);
  Input::KeyUp(KeyCode::F3);
  view.game().StepFrames(40);  // the frame-rate label fills in after its first interval
  std::vector<Text*> texts;
  // Labels without text are left out because they draw no letters and would fail the check for
  // changed pixels.
  for (Text* text : Named("Diagnostics Overlay").GetComponentsInChildren<Text>())
    if (!text->text.empty()) texts.push_back(text);
  ASSERT_FALSE(texts.empty()) << "the overlay shows labels with text";
  const render::PixelImage shown = view.Draw();
  // The labels are switched off together, so one pair of pictures serves for the whole list. Their
  // text and rectangles can still be read while they are disabled.
  for (Text* text : texts) text->SetEnabled(false);
  const render::PixelImage without = view.Draw();
  for (Text* text : texts) {
    const Rect r = text->GetComponent<RectTransform>()->screenRect();
    const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
    const int x1 = static_cast<int>(r.x + r.width), y1 = static_cast<int>(r.y + r.height);
    EXPECT_GT(Changed(shown, without, x0, y0, x1, y1), 0.01)
        << "text pixels inside " << text->gameObject().name() << " (\"" << text->text << "\")";
  }
}

using ShippedPrePlay = ShippedGamePicture;

TEST_F(ShippedPrePlay, TheLevelLabelsTextIsDrawnInsideItsRectangle) {
  Text& label = *Named("LevelCountText").GetComponent<Text>();
  ASSERT_FALSE(label.text.empty());
  const render::PixelImage shown = view.Draw();
  // With just this component off, the difference between the pictures is the label's own drawing,
  // whatever its colour and whatever lies behind it.
  label.SetEnabled(false);
  const render::PixelImage without = view.Draw();
  const Rect r = label.GetComponent<RectTransform>()->screenRect();
  const Box text = ChangedBox(shown, without);
  // Must come before the edge checks: an empty box has x0 at the picture's width and x1 at -1.
  ASSERT_LE(text.x0, text.x1) << "the label \"" << label.text << "\" draws something";
  EXPECT_GE(text.x0, r.x - 1);
  EXPECT_LE(text.x1, r.x + r.width + 1);
  EXPECT_GE(text.y0, r.y - 1);
  EXPECT_LE(text.y1, r.y + r.height + 1);
  // The box is inclusive and Changed() leaves out its upper bounds, hence the + 1. Measuring
  // within the text's own box makes the share independent of how much room the label leaves around
  // it.
  EXPECT_GT(Changed(shown, without, text.x0, text.y0, text.x1 + 1, text.y1 + 1), 0.1)
      << "strokes, not a speck";
}

TEST_F(ShippedPrePlay, TheDrawnStartButtonAndTheInterfacesHitTestAgree) {
  GameObject& start = Named("StartButton");
  Button* button = start.GetComponent<Button>();
  ASSERT_TRUE(button);
  const render::PixelImage shown = view.Draw();
  start.SetActive(false);
  const render::PixelImage without = view.Draw();
  // The button has to be active again before the hit tests below, which expect to find it.
  start.SetActive(true);
  const Box drawn = ChangedBox(shown, without);
  ASSERT_LE(drawn.x0, drawn.x1) << "the start button is drawn";
  const Rect r = start.GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(drawn.x0, r.x, 2.0);
  EXPECT_NEAR(drawn.x1 + 1, r.x + r.width, 2.0);
  EXPECT_NEAR(drawn.y0, r.y, 2.0);
  EXPECT_NEAR(drawn.y1 + 1, r.y + r.height, 2.0);
  UISystem& ui = UISystem::Current();
  // The probes sit at the middle of the four sides, so one coordinate at a time comes near an edge
  // and a miss points to that side.
  const float midY = (drawn.y0 + drawn.y1) * 0.5f, midX = (drawn.x0 + drawn.x1) * 0.5f;
  for (const Vector2 inside : {Vector2{drawn.x0 + 2.0f, midY}, Vector2{drawn.x1 - 1.0f, midY},
                               Vector2{midX, drawn.y0 + 2.0f}, Vector2{midX, drawn.y1 - 1.0f}})
    EXPECT_EQ(ui.ButtonAt(inside), button) << inside.x << "," << inside.y;
  // Another button may lie next to this one, so the check asks for something other than the start
  // button and does not insist on null.
  for (const Vector2 outside : {Vector2{drawn.x0 - 3.0f, midY}, Vector2{drawn.x1 + 4.0f, midY},
                                Vector2{midX, drawn.y0 - 3.0f}, Vector2{midX, drawn.y1 + 4.0f}})
    EXPECT_NE(ui.ButtonAt(outside), button) << outside.x << "," << outside.y;
}

TEST_F(ShippedPrePlay, AFrameMidLevelDiffersFromTheFirst) {
  const render::PixelImage first = view.Draw();
  const Rect start = Named("StartButton").GetComponent<RectTransform>()->screenRect();
  const Vector2 onStart{start.x + start.width / 2, start.y + start.height / 2};
  // A tap is a press and a release with frames stepped in between, so the game can see the two as
  // separate events.
  Input::PointerDown(0, onStart);
  view.game().StepFrames(2);
  Input::PointerUp(0, onStart);
  view.game().StepFrames(2);
  // A few shots along the course, tapped in the middle of the screen.
  const Vector2 middle{Screen::width() * 0.5f, Screen::height() * 0.6f};
  // A round takes 25 + 2 frames, so three rounds, the 20 frames after them and the 4 for the start
  // tap put 105 frames between the two pictures.
  for (int shot = 0; shot < 3; ++shot) {
    view.game().StepFrames(25);
    Input::PointerDown(0, middle);
    view.game().StepFrames(2);
    Input::PointerUp(0, middle);
  }
  view.game().StepFrames(20);
  const render::PixelImage later = view.Draw();
  const int w = first.width, h = first.height;
  // In a picture 480 high this compares rows 60 to 419, so changes in the top and bottom eighths
  // do not count towards the result.
  EXPECT_GT(Changed(first, later, 0, h / 8, w, h - h / 8), 0.1)
      << "the camera followed the gun along the course";
}

}  // namespace
