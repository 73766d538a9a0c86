// What the player sees when a level starts, through the game camera at rest behind the gun: the
// multiplier stack stands below the interface's top band (where the menu button, the level
// number and the progress bar are), the course runs up the middle of the screen, and the gun is
// big enough to read which way its barrel points.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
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

// The level given as the parameter, started on a fresh data folder and played until the course
// is built and the camera has come to rest behind the gun.
class Framing : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    PrefsStore(_data.path()).SetInt("UserLevel", GetParam());
    _game = std::make_unique<HeadlessGame>(HeadlessOptions{.dataDir = _data.path()});
    ASSERT_TRUE(_game->LoadScene(0));
    _game->StepSeconds(2.0f);
    camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const LevelEnder* finish = nullptr;
    for (const GameObject* root : _game->engine().activeScene().rootObjects())
      if (!finish) finish = root->GetComponentInChildren<LevelEnder>();
    ASSERT_TRUE(finish && finish->multiplierBlocksContainer);
    stackObject = &finish->multiplierBlocksContainer->gameObject();
    gun = &GunController::instance->gunTr->gameObject();
  }

  const Camera* camera = nullptr;
  const GameObject* stackObject = nullptr;
  const GameObject* gun = nullptr;

 private:
  TempDir _data{"kb-framing"};
  std::unique_ptr<HeadlessGame> _game;
};

TEST_P(Framing, TheStackStandsBelowTheInterfaceBandAndTheGunReadsAtTheStart) {
  const ScreenBox stack = Project(*camera, *stackObject);
  ASSERT_GT(stack.meshes, 0);
  EXPECT_FALSE(stack.behindCamera);
  EXPECT_LT(stack.top, 1.0f - kInterfaceBand) << "the stack's top reaches into the interface band";
  EXPECT_GT(stack.bottom, 0.0f);
  const float stackMiddle = (stack.left + stack.right) * 0.5f;
  EXPECT_NEAR(stackMiddle, 0.5f, 0.15f) << "the course does not run up the middle of the screen";

  // The gun's model on a 540 x 960 screen, by this same measure: more than twice the 35 x 52
  // pixels that a camera farther off to the side gave it.
  const ScreenBox body = Project(*camera, *gun);
  const float width = (body.right - body.left) * 540, height = (body.top - body.bottom) * 960;
  EXPECT_GT(width * height, 2 * 35 * 52) << width << " x " << height << " pixels";
  EXPECT_NEAR((body.left + body.right) * 0.5f, 0.5f, 0.15f);
  EXPECT_GT(body.bottom, 0.1f) << "the gun sits too low on the screen";
}

// A phone taller than 9:16 sees the same sideways as a 9:16 one (the course's sides and the
// stack where they were) and more above and below, so the stack still stands clear of the
// interface band and the edges. Measured at the same moment as the 9:16 view: the camera's place
// does not depend on the screen.
TEST_P(Framing, ATallerPhoneSeesEverythingSidewaysThatA916ScreenSees) {
  Screen::SetSize(1080, 1920);
  const ScreenBox framedStack = Project(*camera, *stackObject), framedGun = Project(*camera, *gun);

  struct Phone {
    const char* name;
    int width, height;
  };
  for (const Phone phone :
       {Phone{"9:19.5", 1170, 2532}, Phone{"9:20", 1080, 2400}, Phone{"9:21", 720, 1680}}) {
    SCOPED_TRACE(phone.name);
    Screen::SetSize(phone.width, phone.height);
    const ScreenBox stack = Project(*camera, *stackObject), body = Project(*camera, *gun);
    EXPECT_NEAR(stack.left, framedStack.left, 1e-4f) << "the sides of the view are cut off";
    EXPECT_NEAR(stack.right, framedStack.right, 1e-4f);
    EXPECT_NEAR(body.left, framedGun.left, 1e-4f);
    EXPECT_NEAR(body.right, framedGun.right, 1e-4f);
    EXPECT_GT(stack.left, 0.1f);
    EXPECT_LT(stack.right, 0.9f);
    EXPECT_LT(stack.top, 1.0f - kInterfaceBand) << "the stack's top reaches into the interface band";
    // More is seen above and below: heights on the screen close in on its middle line.
    const float closer = (static_cast<float>(phone.width) / phone.height) / (9.0f / 16.0f);
    EXPECT_NEAR(stack.top - 0.5f, (framedStack.top - 0.5f) * closer, 1e-4f);
    EXPECT_NEAR(body.bottom - 0.5f, (framedGun.bottom - 0.5f) * closer, 1e-4f);
    EXPECT_GT(body.bottom, 0.1f) << "the gun sits too low on the screen";
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Framing, ::testing::Range(1, kLevels + 1),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "Level" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace kb::test
