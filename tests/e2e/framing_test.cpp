// What the player sees when a level starts, through the game camera at rest behind the gun: the
// multiplier stack stands below the interface's top band (where the menu button, the level
// number and the progress bar are), the course runs up the middle of the screen, and the gun is
// big enough to read which way its barrel points.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "game/LevelEnder.h"
#include "gun/GunController.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/prefs.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

constexpr float kInterfaceBand = 0.15f;  // the top of the screen that the interface covers
constexpr int kLevels = 24;

// The screen rectangle (viewport units, 0..1 from the bottom left) that the meshes under a node
// fill, every mesh taken as its unit cube.
struct ScreenBox {
  float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
  float bottom = std::numeric_limits<float>::max(), top = std::numeric_limits<float>::lowest();
  bool behindCamera = false;
  int meshes = 0;
};

ScreenBox Project(const Camera& camera, const GameObject& root) {
  ScreenBox box;
  for (const MeshRenderer* mesh : root.GetComponentsInChildren<MeshRenderer>()) {
    ++box.meshes;
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 local{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f};
      const Vector3 v = camera.WorldToViewportPoint(mesh->transform().TransformPoint(local));
      box.behindCamera = box.behindCamera || v.z <= 0;
      box.left = std::min(box.left, v.x);
      box.right = std::max(box.right, v.x);
      box.bottom = std::min(box.bottom, v.y);
      box.top = std::max(box.top, v.y);
    }
  }
  return box;
}

class Framing : public ::testing::TestWithParam<int> {};

TEST_P(Framing, TheStackStandsBelowTheInterfaceBandAndTheGunReadsAtTheStart) {
  const int level = GetParam();
  TempDir data("kb-framing");
  PrefsStore(data.path()).SetInt("UserLevel", level);
  HeadlessGame game(HeadlessOptions{.dataDir = data.path()});
  ASSERT_TRUE(game.LoadScene(0));
  game.StepSeconds(2.0f);  // the course is built and the camera has come to rest behind the gun
  const Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  const LevelEnder* finish = nullptr;
  for (const GameObject* root : game.engine().activeScene().rootObjects())
    if (!finish) finish = root->GetComponentInChildren<LevelEnder>();
  ASSERT_TRUE(finish && finish->multiplierBlocksContainer);

  const ScreenBox stack = Project(*camera, finish->multiplierBlocksContainer->gameObject());
  ASSERT_GT(stack.meshes, 0);
  EXPECT_FALSE(stack.behindCamera);
  EXPECT_LT(stack.top, 1.0f - kInterfaceBand) << "the stack's top reaches into the interface band";
  EXPECT_GT(stack.bottom, 0.0f);
  const float stackMiddle = (stack.left + stack.right) * 0.5f;
  EXPECT_NEAR(stackMiddle, 0.5f, 0.15f) << "the course does not run up the middle of the screen";

  // The gun's model on a 540 x 960 screen, by this same measure: more than twice the 35 x 52
  // pixels that a camera farther off to the side gave it.
  const GameObject& gun = GunController::instance->gunTr->gameObject();
  const ScreenBox body = Project(*camera, gun);
  const float width = (body.right - body.left) * 540, height = (body.top - body.bottom) * 960;
  EXPECT_GT(width * height, 2 * 35 * 52) << width << " x " << height << " pixels";
  EXPECT_NEAR((body.left + body.right) * 0.5f, 0.5f, 0.15f);
  EXPECT_GT(body.bottom, 0.1f) << "the gun sits too low on the screen";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Framing, ::testing::Range(1, kLevels + 1),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "Level" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace kb::test
