// The aim test of every bullet: a bullet is aimed at a target (and slows time down) only when its
// ray's first hit is a target the camera can see.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/GameManager.h"
#include "gun_fixture.h"

namespace kb::test {
namespace {

struct AimCase {
  const char* name;
  float theta;      // the barrel
  Vector3 target;   // an enemy's box, on the gun's course line
  bool wallBefore;  // a plain wall half way along the ray
  bool inFront;     // where the camera sees the target (checked, so the case is what it says)
  bool inViewport;
  bool aimed;
};

void PrintTo(const AimCase& c, std::ostream* os) {
  *os << c.name;
}

class Aim : public GunTest, public ::testing::WithParamInterface<AimCase> {};

GameObject& Box(const char* name, Vector3 at, int layer) {
  GameObject& go = GameObject::Create(name);
  go.SetLayer(layer);
  go.transform().SetPosition(at);
  go.AddComponent<BoxCollider>().SetSize({1, 1, 1});
  return go;
}

TEST_P(Aim, MarksTheBulletOnlyForAVisibleTargetHitFirst) {
  const AimCase& c = GetParam();
  StartScene();
  Play();
  game.StepFrames(1);
  const Vector3 gunAt{0, 3, 0};
  PlaceGun(gunAt, c.theta);
  Box("Enemy", c.target, 10);
  if (c.wallBefore) Box("Wall", (gunAt + c.target) * 0.5f, 0);
  const Vector3 seen = GameManager::MainCamera()->WorldToViewportPoint(c.target);
  ASSERT_EQ(seen.z > 0, c.inFront);
  ASSERT_EQ(seen.x >= 0 && seen.x < 1 && seen.y >= 0 && seen.y < 1, c.inViewport) << seen.x << ", " << seen.y;

  gun().Fire();
  BulletHandler* bullet = BulletsInUse().back();
  EXPECT_EQ(bullet->isHittingTarget(), c.aimed);
  EXPECT_EQ(GameManager::Instance->slowMotioning(), c.aimed);
  EXPECT_EQ(gun().canFire, !c.aimed) << "the gun rests while a target bullet flies";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Aim,
    ::testing::Values(AimCase{"InView", 0, {0, 3, 12}, false, true, true, true},
                      // Behind the camera its mirror image falls inside the view: only the
                      // side of the camera tells.
                      AimCase{"BehindTheCamera", 180, {0, 3, -20}, false, false, true, false},
                      AimCase{"AboveTheView", 60, {0, 3 + 30 * 0.8660254f, 15}, false, true, false, false},
                      AimCase{"WallInFront", 0, {0, 3, 12}, true, true, true, false}),
    [](const ::testing::TestParamInfo<AimCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kb::test
