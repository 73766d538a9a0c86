// The platform's short notice in the window: a dark box with white text near the bottom, over
// the scene, gone when its time is up.
#include <gtest/gtest.h>

#include "render/offscreen_renderer.h"

using namespace kb;
using kb::test::OffscreenRenderer;
using kb::test::Rgb;
using kb::test::Share;

namespace {

bool Dark(Rgb c) {
  return c.r < 60 && c.g < 60 && c.b < 70;
}
bool White(Rgb c) {
  return c.r > 200 && c.g > 200 && c.b > 200;
}

TEST(ToastPicture, ANoticeShowsNearTheBottomOverTheSceneUntilItsTimeIsUp) {
  OffscreenRenderer view;
  OffscreenRenderer::AddCamera({0, 5, -10}, 15);
  const int w = OffscreenRenderer::kWidth, h = OffscreenRenderer::kHeight;
  // The notice's band: 12 % up from the bottom, two lines of 2.8 % of the height.
  const int y0 = h * 12 / 100 + 2, y1 = h * 12 / 100 + h * 56 / 1000 - 2;
  const render::PixelImage before = view.Draw();
  ASSERT_EQ(Share(before, w / 4, y0, w * 3 / 4, y1, Dark), 0.0)
      << "the ground fills the band without a notice";

  view.renderer().ShowToast("No mail app found", 2.0f);
  const render::PixelImage shown = view.Draw();
  EXPECT_GT(Share(shown, w / 4, y0, w * 3 / 4, y1, Dark), 0.5);
  EXPECT_GT(Share(shown, w / 4, y0, w * 3 / 4, y1, White), 0.05) << "the text";
  EXPECT_EQ(Share(shown, w / 4, y1 + 10, w * 3 / 4, y1 + 40, Dark), 0.0) << "nothing above the box";

  view.game().StepRealSeconds(2.1f);
  const render::PixelImage gone = view.Draw();
  EXPECT_EQ(Share(gone, w / 4, y0, w * 3 / 4, y1, Dark), 0.0);
}

}  // namespace
