// The looks of the moments of play, drawn offscreen over a real scene: a bullet that strikes a
// multiplier block bursts it, pops it and flies its "x5!" up; a cash pop rises and fades; a drop
// flashes the screen's edges. Each is checked in the draw list and in the picture, against the
// same frame drawn with the effects off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "game/MultiplierReporter.h"
#include "platform/effects.h"
#include "platform/physics.h"
#include "render/offscreen_renderer.h"

using namespace kb;
using kb::test::OffscreenRenderer;
using kb::test::PixelAt;
using kb::test::Rgb;

namespace {

constexpr int kFramesPerTenth = 6;  // 0.1 s at 60 frames a second

int Difference(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct ScreenBox {
  int x0, y0, x1, y1;  // bottom-left origin, exclusive ends
};

// Share of the box's pixels that differ clearly between two pictures.
double Changed(const render::PixelImage& a, const render::PixelImage& b, ScreenBox box) {
  int changed = 0, all = 0;
  // The box is cut to the picture, so the share is taken over visible pixels only; a box wholly
  // outside gives 0.0 instead of a division by zero.
  for (int y = std::max(box.y0, 0); y < std::min(box.y1, a.height); ++y)
    for (int x = std::max(box.x0, 0); x < std::min(box.x1, a.width); ++x, ++all)
      if (Difference(PixelAt(a, x, y), PixelAt(b, x, y)) > 45) ++changed;
  return all ? static_cast<double>(changed) / all : 0.0;
}

bool HasLabel(const render::DrawList& list, std::string_view text) {
  return std::any_of(list.effects().labels.begin(), list.effects().labels.end(),
                     [&](const render::ScreenLabel& label) { return label.text == text; });
}

// The fixture gives every test the same lit ground and camera. The picture checks draw one moment
// twice, with effects on and then off and no frame stepped between, so any difference comes from
// the effects.
class FeedbackLooks : public ::testing::Test {
 protected:
  OffscreenRenderer view;
  Camera* camera = nullptr;

  void SetUp() override {
    camera = &OffscreenRenderer::AddCamera({0, 3, -8}, 5);
    OffscreenRenderer::AddSun({50, 30, 0});
    OffscreenRenderer::AddMesh("Ground", PrimitiveMesh::Plane, {0, 0, 10}, {4, 1, 4}, {0.5f, 0.7f, 0.4f, 1});
  }

  // The screen rectangle of a unit cube scaled to `scale` at `centre`.
  ScreenBox BoxOnScreen(Vector3 centre, Vector3 scale) const {
    // The box starts inside out, so the first corner sets all four sides.
    ScreenBox box{100000, 100000, -100000, -100000};
    // The three low bits of corner pick the side on x, y and z: 5 is binary 101, which gives +x,
    // -y, +z.
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 p{centre.x + (corner & 1 ? 0.5f : -0.5f) * scale.x,
                      centre.y + (corner & 2 ? 0.5f : -0.5f) * scale.y,
                      centre.z + (corner & 4 ? 0.5f : -0.5f) * scale.z};
      const Vector3 s = camera->WorldToScreenPoint(p);
      // The upper ends get one more because they are exclusive: a corner at 99.7 falls in pixel
      // 99, so x1 becomes 100.
      box = {std::min(box.x0, static_cast<int>(s.x)), std::min(box.y0, static_cast<int>(s.y)),
             std::max(box.x1, static_cast<int>(s.x) + 1), std::max(box.y1, static_cast<int>(s.y) + 1)};
    }
    return box;
  }
};

TEST_F(FeedbackLooks, AStruckMultiplierBlockBurstsAndFliesItsMultiplierUpAsTheLookOnlyFrameShows) {
  const Vector3 centre{0, 2.5f, 6}, scale{3, 1.2f, 1};
  GameObject& face =
      OffscreenRenderer::AddMesh("Face", PrimitiveMesh::Cube, centre, scale, {0.3f, 0.5f, 0.9f, 1});
  face.AddComponent<BoxCollider>();
  face.AddComponent<MultiplierReporter>().multiplier = 5;
  GameObject& bullet = OffscreenRenderer::AddMesh("Bullet", PrimitiveMesh::Sphere, {0, 2.5f, 3},
                                                  {0.2f, 0.2f, 0.2f}, {1, 0.9f, 0.3f, 1});
  bullet.SetTag("Bullet");
  bullet.AddComponent<SphereCollider>();
  Rigidbody& body = bullet.AddComponent<Rigidbody>();
  // Without gravity the bullet flies level and meets the block at its own height.
  body.SetUseGravity(false);
  view.game().StepFrames(1);
  body.SetVelocity({0, 0, 30});
  // At 30 units a second the bullet covers 0.5 a frame, so the 2.5 units to the block's front at z
  // = 5.5 take about five frames. Stopping on the cue makes the tenth of a second below count from
  // the strike; the cap of 60 ends the loop if nothing is hit.
  for (int frame = 0; frame < 60 && FeedbackCues::Cues().empty(); ++frame) view.game().StepFrames(1);
  ASSERT_EQ(FeedbackCues::Cues().size(), 1u) << "the strike's cue";
  EXPECT_EQ(FeedbackCues::Cues().front().kind, CueKind::Strike);
  EXPECT_EQ(FeedbackCues::Cues().front().amount, 5);
  EXPECT_EQ(view.renderer().effects().running(), 1u);

  view.game().StepFrames(kFramesPerTenth);
  const render::PixelImage withEffects = view.Draw();
  // This refers to the renderer's own list, so after the next Draw the same name shows the new
  // contents, as the empty checks below need.
  const render::DrawList& list = view.renderer().drawList();
  EXPECT_GE(list.effects().sparks.size(), static_cast<size_t>(render::FeedbackEffects::kSparksPerBurst))
      << "the burst";
  EXPECT_TRUE(HasLabel(list, "x5!")) << "the rising label";
  const ScreenBox block = BoxOnScreen(centre, scale);

  view.renderer().SetEffects(false);
  const render::PixelImage without = view.Draw();
  EXPECT_TRUE(list.effects().sparks.empty());
  EXPECT_TRUE(list.effects().labels.empty());
  EXPECT_GT(Changed(withEffects, without, block), 0.1) << "the burst, the pop and the label change the block";
  const ScreenBox corner{0, 0, 40, 40};
  // The far corner must match to the last pixel, which also shows that the two draws are otherwise
  // alike.
  EXPECT_EQ(Changed(withEffects, without, corner), 0.0) << "and nothing far from it";

  // Over after its time: the frame is the plain one again.
  view.renderer().SetEffects(true);
  // The full length is added to the tenth already gone, so the effect is past its end.
  view.game().StepRealSeconds(static_cast<float>(render::FeedbackEffects::kStrikeSeconds));
  const render::PixelImage later = view.Draw();
  EXPECT_EQ(view.renderer().effects().running(), 0u);
  view.renderer().SetEffects(false);
  EXPECT_EQ(Changed(later, view.Draw(), block), 0.0);
}

TEST_F(FeedbackLooks, ACashPopRisesFromAboveTheBodyAndFades) {
  view.game().StepFrames(1);
  const Vector3 above{1, 2, 5};
  FeedbackCues::CashPop(above, 15);
  view.game().StepFrames(kFramesPerTenth);
  view.Draw();
  const render::DrawList& list = view.renderer().drawList();
  ASSERT_EQ(list.effects().labels.size(), 1u);
  // A copy, because later draws replace the labels in the list and this one is compared with them.
  const render::ScreenLabel first = list.effects().labels.front();
  EXPECT_EQ(first.text, "+15");
  const Vector3 start = camera->WorldToScreenPoint(above);
  // The label rises straight up: x stays within a pixel of the projected point.
  EXPECT_NEAR(first.x, start.x, 1.0f);
  EXPECT_GT(first.y, start.y) << "on its way up";

  // The draws fall 0.1, 0.5, 0.9 and 1.2 seconds after the pop: two for the rise, one for the fade
  // and one past the label's end.
  view.game().StepFrames(4 * kFramesPerTenth);
  view.Draw();
  ASSERT_EQ(list.effects().labels.size(), 1u);
  EXPECT_GT(list.effects().labels.front().y, first.y);
  view.game().StepFrames(4 * kFramesPerTenth);
  view.Draw();
  ASSERT_EQ(list.effects().labels.size(), 1u);
  EXPECT_LT(list.effects().labels.front().color.a, first.color.a) << "fading at the end";
  view.game().StepFrames(3 * kFramesPerTenth);
  view.Draw();
  EXPECT_TRUE(list.effects().labels.empty()) << "gone after its second";
}

TEST_F(FeedbackLooks, ADropFlashesTheScreensEdgesRedAndLeavesItsMiddle) {
  view.game().StepFrames(1);
  FeedbackCues::Dropped();
  view.game().StepFrames(kFramesPerTenth);
  const render::PixelImage flash = view.Draw();
  EXPECT_GT(view.renderer().drawList().effects().edgeFlash, 0.5f);
  view.renderer().SetEffects(false);
  const render::PixelImage plain = view.Draw();
  // Both samples sit two pixels in from the left edge at mid height, where the flash should be
  // strong.
  const Rgb edge = PixelAt(flash, 2, OffscreenRenderer::kHeight / 2),
            was = PixelAt(plain, 2, OffscreenRenderer::kHeight / 2);
  // Red less blue is compared with the same measure in the plain picture, so the scene's own
  // colour cancels out; a mere brightening of all channels alike would not pass.
  EXPECT_GT(edge.r - edge.b, was.r - was.b + 60) << "the edge turns red";
  const ScreenBox middle{OffscreenRenderer::kWidth / 2 - 30, OffscreenRenderer::kHeight / 2 - 30,
                         OffscreenRenderer::kWidth / 2 + 30, OffscreenRenderer::kHeight / 2 + 30};
  // The middle 60 by 60 pixels have to stay as they were, so the flash may not tint the whole
  // screen.
  EXPECT_EQ(Changed(flash, plain, middle), 0.0);
}

}  // namespace
