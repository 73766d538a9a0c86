// The shipped interface as a player sees it: the reward panel's close button stands clear of
// its title and the panel hides the course behind it, the start hint reads on the course, and
// the splash's picture carries the game's name and fades with the rest of the splash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/ui.h"
#include "render/offscreen_renderer.h"
#include "ui/PanelManager.h"

using namespace kb;
using kb::test::OffscreenRenderer;
using kb::test::PixelAt;
using kb::test::Rgb;

namespace {

int Difference(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

int Brightness(Rgb c) {
  return c.r + c.g + c.b;
}

GameObject* FindUnder(GameObject& parent, std::string_view name) {
  for (Transform* t : parent.GetComponentsInChildren<Transform>(true))
    if (t->gameObject().name() == name) return &t->gameObject();
  return nullptr;
}

GameObject* FindInScene(Engine& engine, std::string_view name) {
  for (GameObject* root : engine.activeScene().rootObjects())
    if (GameObject* found = FindUnder(*root, name)) return found;
  return nullptr;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The pixels that differ between two pictures, inside a rectangle: how many and their box.
struct ChangedPixels {
  int count = 0;
  int x0 = 100000, y0 = 100000, x1 = -1, y1 = -1;
};

ChangedPixels Changes(const render::PixelImage& a, const render::PixelImage& b, const Rect& within,
                      int threshold = 45) {
  ChangedPixels out;
  for (int y = std::max(0, static_cast<int>(within.y));
       y < std::min(a.height, static_cast<int>(within.y + within.height)); ++y)
    for (int x = std::max(0, static_cast<int>(within.x));
         x < std::min(a.width, static_cast<int>(within.x + within.width)); ++x)
      if (Difference(PixelAt(a, x, y), PixelAt(b, x, y)) > threshold) {
        ++out.count;
        out.x0 = std::min(out.x0, x), out.y0 = std::min(out.y0, y);
        out.x1 = std::max(out.x1, x), out.y1 = std::max(out.y1, y);
      }
  return out;
}

class ShippedInterface : public ::testing::Test {
 protected:
  OffscreenRenderer view;
  void SetUp() override { ASSERT_TRUE(view.game().LoadScene(0)); }
  GameObject& Named(std::string_view name) {
    GameObject* found = FindInScene(view.game().engine(), name);
    if (!found) throw std::runtime_error(std::string("no ") + std::string(name) + " in the shipped scene");
    return *found;
  }
  static Rect ScreenRect(GameObject& object) { return object.GetComponent<RectTransform>()->screenRect(); }
};

TEST_F(ShippedInterface, TheRewardPanelsCloseButtonStandsClearOfItsTitleAndThePanelHidesTheCourse) {
  view.game().StepSeconds(10);  // past the splash
  GameObject& panel = Named("LevelCompletePanel");
  panel.GetComponent<PanelManager>()->OpenPanel();
  view.game().StepSeconds(3);  // every pop settled
  GameObject& title = *FindUnder(panel, "Title");
  GameObject& close = *FindUnder(panel, "CloseButton");
  const Rect titleRect = ScreenRect(title), closeRect = ScreenRect(close);
  EXPECT_FALSE(Overlap(titleRect, closeRect)) << "title " << titleRect.x << "+" << titleRect.width
                                              << ", close " << closeRect.x << "+" << closeRect.width;

  // The title's letters, the "!" too, are drawn inside its own rectangle, left of the button.
  const render::PixelImage shown = view.Draw();
  title.GetComponent<Text>()->SetEnabled(false);
  const render::PixelImage untitled = view.Draw();
  title.GetComponent<Text>()->SetEnabled(true);
  const ChangedPixels letters = Changes(shown, untitled, Rect{0, 0, 1e5f, 1e5f});
  ASSERT_GT(letters.count, 50);
  EXPECT_LT(letters.x1, closeRect.x);
  EXPECT_GE(letters.x0, titleRect.x - 1);

  // Opaque: hiding the whole course behind the panel changes nothing inside it.
  for (GameObject* root : view.game().engine().activeScene().rootObjects())
    for (MeshRenderer* mesh : root->GetComponentsInChildren<MeshRenderer>(true)) mesh->SetEnabled(false);
  const render::PixelImage noCourse = view.Draw();
  const Rect content = ScreenRect(*FindUnder(panel, "Content"));
  const Rect inside{content.x + content.width * 0.1f, content.y + content.height * 0.1f, content.width * 0.8f,
                    content.height * 0.8f};
  // Even a faint show-through of the course (a panel of 97% cover) changes these pixels.
  EXPECT_EQ(Changes(shown, noCourse, inside, 6).count, 0);
}

TEST_F(ShippedInterface, TheStartHintStandsOutFromTheCourseBehindIt) {
  view.game().StepSeconds(10);
  GameObject& hint = Named("Hint");
  const render::PixelImage shown = view.Draw();
  hint.GetComponent<Text>()->SetEnabled(false);
  const render::PixelImage without = view.Draw();
  const Rect r = ScreenRect(hint);
  int lighter = 0, darker = 0, strokes = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = std::max(0, static_cast<int>(r.x));
         x < std::min(shown.width, static_cast<int>(r.x + r.width)); ++x) {
      const int change = Brightness(PixelAt(shown, x, y)) - Brightness(PixelAt(without, x, y));
      if (std::abs(change) <= 45) continue;
      ++strokes;
      lighter += change > 200;
      darker += change < -200;
    }
  ASSERT_GT(strokes, 100) << "the hint is drawn";
  EXPECT_GT(lighter, strokes / 5) << "light letters";
  EXPECT_GT(darker, strokes / 10) << "on a dark rim, whatever the course's colour";
}

TEST_F(ShippedInterface, TheSplashsPictureCarriesTheNameAndFadesWithTheSplash) {
  view.game().StepSeconds(1);
  GameObject& splash = Named("SplashScreen");
  ASSERT_TRUE(splash.activeInHierarchy()) << "a launch shows the splash";
  EXPECT_TRUE(splash.GetComponentsInChildren<Text>(true).empty()) << "no text: a label would not fade";
  GameObject& logo = *FindUnder(splash, "Logo");
  Image& picture = *logo.GetComponent<Image>();
  const render::PixelImage shown = view.Draw();
  picture.SetEnabled(false);
  const render::PixelImage without = view.Draw();
  picture.SetEnabled(true);
  const Rect r = ScreenRect(logo);
  // The name runs along the picture's lower part, under the coin.
  const Rect word{r.x, r.y, r.width, r.height * 0.3f};
  const ChangedPixels name = Changes(shown, without, word);
  EXPECT_GT(name.count, 300);
  EXPECT_GT(name.x1 - name.x0, r.width * 0.7f) << "a word across the picture";

  view.game().StepSeconds(3.3f);  // into the fade
  const float background = splash.GetComponent<Image>()->color.a;
  EXPECT_LT(background, 1.0f);
  EXPECT_FLOAT_EQ(picture.color.a, background) << "the name fades with the splash";
}

}  // namespace
