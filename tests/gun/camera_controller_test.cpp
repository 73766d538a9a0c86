// The follow camera, stepped one physics step per frame.
#include <gtest/gtest.h>

#include "gun/CameraController.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

class CameraControllerTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 64.0f;  // exact in binary: one physics step per frame

  void SetUp() override {
    Time::SetFixedDeltaTime(kStep);
    GameObject& cameraObject = GameObject::Create("Main Camera");
    camera = &cameraObject.AddComponent<CameraController>();
    targetObject = &GameObject::Create("Target");
    targetObject->transform().SetPosition({0, 0, 16});
    Steps(1);  // the camera's first frame, with nothing to follow yet
  }
  void Steps(int n) { game.StepFrames(n, kStep); }
  Vector3 position() const { return camera->transform().position(); }

  HeadlessGame game;
  CameraController* camera = nullptr;
  GameObject* targetObject = nullptr;
};

TEST_F(CameraControllerTest, EachStepClosesTheSameShareOfTheRemainingDistance) {
  ASSERT_EQ(CameraController::inst.Get(), camera);
  camera->smoothness = 0.75f;
  camera->offset = {0, -2, 0};  // the camera aims 2 above the target
  camera->target = targetObject->transform();
  Steps(1);
  EXPECT_EQ(position(), Vector3(0, 0.5f, 4));
  Steps(1);
  EXPECT_EQ(position(), Vector3(0, 0.875f, 7));
  EXPECT_EQ(camera->transform().rotation(), Quaternion::identity()) << "the rotation is never touched";
}

// The approach belongs to the physics steps, not to the frames: a long frame with three steps
// closes the share three times, a frame too short for a step not at all.
TEST_F(CameraControllerTest, ItMovesOncePerPhysicsStepWhateverTheFrameRate) {
  camera->smoothness = 0.5f;
  camera->target = targetObject->transform();
  game.StepFrames(1, 3 * kStep);
  EXPECT_EQ(position(), Vector3(0, 0, 14));
  game.StepFrames(1, kStep / 4);
  EXPECT_EQ(position(), Vector3(0, 0, 14));
}

TEST_F(CameraControllerTest, SmoothnessOutsideZeroToOneIsClamped) {
  struct Case {
    float smoothness;
    Vector3 afterOneStep;
  };
  for (const Case c :
       {Case{0.0f, {0, 0, 16}}, Case{-3.0f, {0, 0, 16}}, Case{1.0f, {0, 0, 0}}, Case{4.0f, {0, 0, 0}}}) {
    camera->transform().SetPosition({0, 0, 0});
    camera->smoothness = c.smoothness;
    camera->target = targetObject->transform();
    Steps(1);
    EXPECT_EQ(position(), c.afterOneStep) << c.smoothness;
  }
}

TEST_F(CameraControllerTest, WithoutATargetItFreezesAndResumesFromWhereItStopped) {
  camera->smoothness = 0.5f;
  camera->target = targetObject->transform();
  Steps(1);
  ASSERT_EQ(position(), Vector3(0, 0, 8));
  camera->target = nullptr;
  targetObject->transform().SetPosition({0, 0, 40});
  Steps(3);
  EXPECT_EQ(position(), Vector3(0, 0, 8));
  camera->target = targetObject->transform();
  Steps(1);
  EXPECT_EQ(position(), Vector3(0, 0, 24));
  // A target that is destroyed leaves the camera where it is.
  Object::DestroyImmediate(*targetObject);
  Steps(2);
  EXPECT_EQ(position(), Vector3(0, 0, 24));
}

}  // namespace
}  // namespace kb::test
