// The renderer drawing real scenes offscreen: what the camera sees lands where the camera's own
// projection says, the sky is above, shadows fall away from the sun, blended and text looks show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/effects.h"
#include "render/offscreen_renderer.h"

using namespace kb;
using kb::test::OffscreenRenderer;
using kb::test::PixelAt;
using kb::test::Rgb;
using kb::test::Share;

namespace {

const Color kGrass{0.45f, 0.75f, 0.35f, 1};
const Color kRed{0.9f, 0.15f, 0.1f, 1};

// Compares channels with each other instead of testing a level, so a shaded face still counts:
// kRed is about (230, 38, 26), and at half brightness (115, 19, 13) still passes.
bool Reddish(Rgb c) {
  return c.r > c.g + 60 && c.r > c.b + 60;
}
bool Greenish(Rgb c) {
  return c.g > c.r + 20 && c.g > c.b + 20;
}
// Green only has to stay at or below blue, because the default camera background {0.35, 0.6, 0.9}
// has plenty of it: about (89, 153, 230).
bool Bluish(Rgb c) {
  return c.b > c.r + 25 && c.b >= c.g;
}
int Brightness(Rgb c) {
  return c.r + c.g + c.b;
}

// Each test starts with the same camera and ground but no light, so a test that depends on the
// sun's direction adds its own. The view is a member and therefore exists before SetUp creates
// objects in its game.
class ScenePicture : public ::testing::Test {
 protected:
  OffscreenRenderer view;
  Camera* camera = nullptr;

  void SetUp() override {
    camera = &OffscreenRenderer::AddCamera({0, 5, -10}, 15);
    OffscreenRenderer::AddMesh("Ground", PrimitiveMesh::Plane, {0, 0, 20}, {20, 1, 80}, kGrass);
  }

  // The pixel where the camera projects a world point.
  Rgb Projected(const render::PixelImage& image, Vector3 world) {
    // The z of a screen point is its depth in front of the camera; a point behind it would still
    // give some x and y, but a meaningless pixel. Callers pick points that land inside the
    // picture.
    const Vector3 s = camera->WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0) << "behind the camera";
    return PixelAt(image, static_cast<int>(s.x), static_cast<int>(s.y));
  }
};

TEST_F(ScenePicture, TheSkyIsAboveTheGroundBelowAndAnObjectWhereTheCameraProjectsIt) {
  OffscreenRenderer::AddSun({50, -30, 0});
  OffscreenRenderer::AddMesh("Box", PrimitiveMesh::Cube, {1.5f, 1, 6}, {2, 2, 2}, kRed);
  view.game().StepFrames(1);
  const render::PixelImage image = view.Draw();

  const int w = OffscreenRenderer::kWidth, h = OffscreenRenderer::kHeight;
  // With a height of 480, a tenth is 48 rows: the sky is sampled in rows 432 to 479 and the ground
  // in rows 0 to 47.
  EXPECT_GT(Share(image, 0, h - h / 10, w, h, Bluish), 0.95) << "the top tenth is sky";
  EXPECT_GT(Share(image, 0, 0, w, h / 10, Greenish), 0.95) << "the bottom tenth is the ground in front";
  EXPECT_TRUE(Reddish(Projected(image, {1.5f, 1, 6}))) << "the box's centre";
  // The box spans x 0.5 to 2.5, y 0 to 2 and z 5 to 7, so this point lies on the front face, 0.2
  // in from the right edge and 0.3 below the top.
  EXPECT_TRUE(Reddish(Projected(image, {2.3f, 1.7f, 5}))) << "near its front top right corner";
  EXPECT_TRUE(Greenish(Projected(image, {-3, 0, 6}))) << "the ground beside it";
  EXPECT_TRUE(Bluish(Projected(image, {1.5f, 8, 6}))) << "the sky above it";
}

TEST_F(ScenePicture, TheBoxCastsItsShadowAwayFromTheSunOnlyWhileTheSunCastsShadows) {
  // The sun shines towards +x: the shadow falls to the right of the pillar, where the camera sees
  // the ground past it.
  Light& sun = OffscreenRenderer::AddSun({40, 90, 0});
  OffscreenRenderer::AddMesh("Pillar", PrimitiveMesh::Cube, {0, 1.5f, 6}, {1.5f, 3, 1.5f}, kRed);
  view.game().StepFrames(1);
  // The sun drops at 40 degrees, so a pillar 3 high throws a shadow about 3 / tan 40 = 3.6 long,
  // from x 0.75 to about 4.3 and over z 5.25 to 6.75. The first point is inside it, the second is
  // past it in z, and the third is on the sun's side.
  const Vector3 shaded{2, 0, 6}, lit{2, 0, 9.5f}, beforeIt{-2, 0, 6};

  render::PixelImage image = view.Draw();
  EXPECT_LT(Brightness(Projected(image, shaded)), Brightness(Projected(image, lit)) * 0.8)
      << "the ground behind the pillar is in its shadow";
  EXPECT_NEAR(Brightness(Projected(image, beforeIt)), Brightness(Projected(image, lit)), 40)
      << "the ground between the pillar and the sun is lit";

  // The game is not stepped again: the next Draw has to pick up the light's new setting by itself.
  sun.shadows = false;
  image = view.Draw();
  EXPECT_NEAR(Brightness(Projected(image, shaded)), Brightness(Projected(image, lit)), 40);
}

TEST_F(ScenePicture, TheSceneWithoutALightIsStillLitByADefaultSun) {
  OffscreenRenderer::AddMesh("Box", PrimitiveMesh::Cube, {0, 1, 6}, {2, 2, 2}, kRed);
  view.game().StepFrames(1);
  const render::PixelImage image = view.Draw();
  const Rgb box = Projected(image, {0, 1, 6});
  EXPECT_TRUE(Reddish(box));
  EXPECT_GT(box.r, 120) << "lit, not left in the dark";
}

TEST_F(ScenePicture, HiddenObjectsAndDisabledLooksAreNotDrawn) {
  GameObject& hidden = OffscreenRenderer::AddMesh("Hidden", PrimitiveMesh::Cube, {-2, 1, 6}, {2, 2, 2}, kRed);
  GameObject& off = OffscreenRenderer::AddMesh("Off", PrimitiveMesh::Cube, {2, 1, 6}, {2, 2, 2}, kRed);
  // Two separate ways to hide a mesh: one box has its whole object inactive, the other keeps its
  // object active and loses only its renderer.
  hidden.SetActive(false);
  off.GetComponent<MeshRenderer>()->SetEnabled(false);
  view.game().StepFrames(1);
  const render::PixelImage image = view.Draw();
  EXPECT_FALSE(Reddish(Projected(image, {-2, 1, 6})));
  EXPECT_FALSE(Reddish(Projected(image, {2, 1, 6})));
}

TEST_F(ScenePicture, ABlendedPaneShowsWhatIsBehindIt) {
  OffscreenRenderer::AddMesh("Box", PrimitiveMesh::Cube, {0, 1, 8}, {2, 2, 2}, kRed);
  OffscreenRenderer::AddMesh("Pane", PrimitiveMesh::Cube, {0, 1, 4}, {4, 3, 0.1f}, {0.1f, 0.2f, 1.0f, 0.5f});
  view.game().StepFrames(1);
  const render::PixelImage image = view.Draw();
  // The line from the camera to the box's centre crosses the pane at a height of about 1.9, inside
  // its span of -0.5 to 2.5. Before lighting, an even blend gives red 0.5 and blue 0.55, roughly
  // 128 and 140, so the limits of 90 leave room for shading.
  const Rgb through = Projected(image, {0, 1, 8});
  EXPECT_GT(through.r, 90) << "the red box shows through";
  EXPECT_GT(through.b, 90) << "tinted by the blue pane";
}

TEST_F(ScenePicture, AWorldLabelIsDrawnOnTheFaceOfItsBlock) {
  GameObject& block = OffscreenRenderer::AddMesh("Block", PrimitiveMesh::Cube, {0, 2, 6}, {3, 1.5f, 1}, kRed);
  view.game().StepFrames(1);
  const auto whiteShare = [&](const render::PixelImage& image) {
    // The block's front face is at z 5.5, over x -1.5 to 1.5 and y 1.25 to 2.75. The measured
    // rectangle stays 0.1 inside it, so no background gets into the share.
    const Vector3 a = camera->WorldToScreenPoint({-1.4f, 1.35f, 5.5f});
    const Vector3 b = camera->WorldToScreenPoint({1.4f, 2.65f, 5.5f});
    return Share(image, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                 static_cast<int>(b.y), [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
  };
  // This zero is the baseline: white pixels found later can only come from the label.
  EXPECT_EQ(whiteShare(view.Draw()), 0.0) << "a plain red face";

  GameObject& label = GameObject::Create("Label");
  label.transform().SetParent(&block.transform(), false);
  label.transform().SetLocalPosition({0, 0, -0.5f});  // the face towards the camera
  // Undoes the block's scale of 3 by 1.5, which the label inherits as its child; otherwise the
  // letters would be stretched.
  label.transform().SetLocalScale({1.0f / 3.0f, 1.0f / 1.5f, 1});
  TextMesh& text = label.AddComponent<TextMesh>();
  text.text = "x5";
  text.fontSize = 1.0f;
  view.game().StepFrames(1);
  const double share = whiteShare(view.Draw());
  EXPECT_GT(share, 0.04) << "the label's strokes";
  EXPECT_LT(share, 0.6) << "letters, not a white slab";
}

TEST_F(ScenePicture, AParticleBurstIsDrawnWhereItsEffectPlays) {
  GameObject& flash = GameObject::Create("Flash");
  flash.transform().SetPosition({0, 2, 4});
  ParticleSystem& effect = flash.AddComponent<ParticleSystem>();
  effect.burstCount = 12;
  effect.startSpeed = 0.2f;
  // Equal start and end values for size and colour, a slow speed and a long lifetime keep the
  // burst near its origin and unchanged, so the sampled pixel does not hinge on the particles'
  // exact age.
  effect.startSize = 0.6f;
  effect.endSize = 0.6f;
  effect.startLifetime = 2;
  effect.startColor = effect.endColor = {1, 0.95f, 0.1f, 1};
  view.game().StepFrames(1);
  EXPECT_FALSE(Projected(view.Draw(), {0, 2, 4}).b < 80) << "nothing before it plays";
  effect.Play();
  view.game().StepFrames(2);
  const Rgb spark = Projected(view.Draw(), {0, 2, 4});
  EXPECT_GT(spark.r, 200);
  EXPECT_LT(spark.b, 120) << "yellow over the sky";
}

// A turned box's outline against the sky: with multisampling its edge pixels blend the two
// colours; with plain pixels the edge is a staircase of one or the other. The frames go
// through multisampling even where the offscreen context has none of its own.
class EdgePicture : public ::testing::TestWithParam<int> {};

TEST_P(EdgePicture, ATurnedBoxsEdgeBlendsIntoTheSkyOnlyWhenMultisampled) {
  // The sample count is a constructor argument, so each case builds its own renderer instead of
  // sharing a fixture's.
  OffscreenRenderer view(GetParam());
  OffscreenRenderer::AddCamera({0, 2, -6}, 0);
  GameObject& box =
      OffscreenRenderer::AddMesh("Box", PrimitiveMesh::Cube, {0, 2, 2}, {2, 2, 2}, {1, 1, 1, 1});
  box.transform().SetEulerAngles({0, 0, 30});
  OffscreenRenderer::AddSun({90, 0, 0});
  view.game().StepFrames(1);
  const render::PixelImage image = view.Draw();
  // A pixel that is clearly neither of its neighbours along the row sits in the middle of a
  // blended step; a hard edge jumps straight from one colour to the other.
  const auto apart = [](Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  int blended = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 1; x + 1 < image.width; ++x) {
      const Rgb left = PixelAt(image, x - 1, y), c = PixelAt(image, x, y), right = PixelAt(image, x + 1, y);
      // The last condition ignores gentle shading, where the neighbours themselves are close.
      // Between sky (89, 153, 230) and a grey face (200, 200, 200), a middle pixel (144, 176, 215)
      // is 93 and 95 from its neighbours, which are 188 apart, so it counts. On a hard edge the
      // pixel equals one neighbour and does not.
      blended += apart(c, left) > 30 && apart(c, right) > 30 && apart(left, right) > 90;
    }
  if (GetParam() > 0) {
    // The case asks for 4 samples but accepts any count from 2 up, as that is enough to blend an
    // edge.
    EXPECT_GE(view.renderer().multisamples(), 2);
    EXPECT_GT(blended, 100) << "smoothed edges";
  } else {
    EXPECT_EQ(view.renderer().multisamples(), 0);
    EXPECT_LT(blended, 20) << "a staircase";
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, EdgePicture, ::testing::Values(0, 4),
                         [](const ::testing::TestParamInfo<int>& p) {
                           // Test names must be unique within a suite, so a second non-zero sample
                           // count would need a name of its own here.
                           return p.param ? "Multisampled" : "PlainPixels";
                         });

}  // namespace
