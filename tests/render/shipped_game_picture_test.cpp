// The shipped game drawn offscreen: the course shows where the camera looks, and the interface's
// text shows inside its labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/input.h"
#include "platform/ui.h"
#include "render/offscreen_renderer.h"

using namespace kb;
using kb::test::OffscreenRenderer;
using kb::test::PixelAt;
using kb::test::Rgb;

namespace {

int Difference(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Share of the rectangle's pixels that differ clearly between the two pictures.
double Changed(const render::PixelImage& a, const render::PixelImage& b, int x0, int y0, int x1, int y1) {
  int changed = 0, all = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, a.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, a.width); ++x, ++all)
      if (Difference(PixelAt(a, x, y), PixelAt(b, x, y)) > 45) ++changed;
  return all ? static_cast<double>(changed) / all : 0.0;
}

// Hides every look of the scene (meshes and world labels), leaving the sky.
void HideLooks(Engine& engine) {
  for (GameObject* root : engine.activeScene().rootObjects()) {
    for (MeshRenderer* mesh : root->GetComponentsInChildren<MeshRenderer>(true)) mesh->SetEnabled(false);
    for (TextMesh* label : root->GetComponentsInChildren<TextMesh>(true)) label->SetEnabled(false);
  }
}

class ShippedGamePicture : public ::testing::Test {
 protected:
  OffscreenRenderer view;
  void SetUp() override {
    ASSERT_TRUE(view.game().LoadScene(0));
    view.game().StepFrames(2);
  }
};

TEST_F(ShippedGamePicture, TheCourseShowsWhereTheCameraLooksBeforePlay) {
  const render::PixelImage course = view.Draw();
  HideLooks(view.game().engine());
  const render::PixelImage sky = view.Draw();
  const int w = course.width, h = course.height;
  EXPECT_GT(Changed(course, sky, 0, 0, w, h), 0.02) << "the course's blocks, characters and props";
  EXPECT_LT(Changed(course, sky, 0, h - h / 12, w, h), 0.2) << "the sky at the top stays clear";
}

TEST_F(ShippedGamePicture, TheDiagnosticsOverlayComesWithF3AndItsTextShowsInItsLabels) {
  Input::KeyDown(KeyCode::F3);
  view.game().StepFrames(1);
  Input::KeyUp(KeyCode::F3);
  view.game().StepFrames(40);  // the frame-rate label fills in after its first interval
  std::vector<Text*> texts;
  for (GameObject* root : view.game().engine().activeScene().rootObjects())
    for (Text* text : root->GetComponentsInChildren<Text>())
      if (!text->text.empty()) texts.push_back(text);
  ASSERT_FALSE(texts.empty()) << "the overlay shows labels with text";
  const render::PixelImage shown = view.Draw();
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

}  // namespace
