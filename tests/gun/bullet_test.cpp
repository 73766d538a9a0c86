// Bullets in flight, muzzle flashes and what a bullet does to what it strikes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "enemies/ThugCharacterHandler.h"
#include "game/GameManager.h"
#include "gun/BulletImpactMarkHandler.h"
#include "gun_fixture.h"

namespace kb::test {
namespace {

// Fires real bullets from a gun placed at a fixed spot and follows them until they return to the
// spares, checking the impact marks, slow motion, muzzle flashes and struck enemies on the way.
// SetUp has play running and the gun aimed along the course. A test then puts its boxes in the
// line of fire, calls FireOne and steps frames. The boxes must stand before the shot, because both
// the aim and the impact mark are settled at launch.
class Bullets : public GunTest {
 protected:
  void SetUp() override {
    StartScene();
    Play();
    game.StepFrames(1);
    PlaceGun(kGunAt, 0);  // along the course
  }
  static GameObject& Box(const char* name, Vector3 at, int layer, Vector3 size = {2, 2, 0.2f}) {
    GameObject& go = GameObject::Create(name);
    go.SetLayer(layer);
    go.transform().SetPosition(at);
    go.AddComponent<BoxCollider>().SetSize(size);
    return go;
  }
  // The newest bullet is the last one in use; the shot that opens play may have left older ones in
  // front of it.
  BulletHandler& FireOne() {
    gun().Fire();
    return *BulletsInUse().back();
  }
  // Compares addresses, so it asks for this very bullet and not for just some spare one.
  bool Spare(const BulletHandler& b) {
    const auto& spares = bullets().spareBullets();
    return std::any_of(spares.begin(), spares.end(), [&](const auto& r) { return r.Get() == &b; });
  }
  // Counts the marks among the gun's direct children, which is where a mark is found once a bullet
  // has left it.
  int MarksShown() {
    int n = 0;
    for (Transform* child : gun().transform().children())
      n += child->gameObject().GetComponent<BulletImpactMarkHandler>() ? 1 : 0;
    return n;
  }

  static constexpr Vector3 kGunAt{0, 3, 0};
};

TEST_F(Bullets, OneStrikingAMarkedWallLeavesAMarkAndGoesBack) {
  Box("Wall", {0, 3.12f, 6}, 0);
  BulletHandler& bullet = FireOne();
  EXPECT_TRUE(bullet.impactMark()) << "the probe at launch saw the wall";
  EXPECT_NEAR(bullet.markXRot(), 180.0f, 1e-3f) << "the wall faces the gun";
  game.StepFrames(30);
  EXPECT_FALSE(bullet.isFlying());
  EXPECT_TRUE(Spare(bullet));
  EXPECT_EQ(MarksShown(), 1);
}

TEST_F(Bullets, OneTouchingTheGunKeepsFlyingAndDoesNothing) {
  Box("Other gun", {0, 3.12f, 6}, 0).SetTag("Gun");
  BulletHandler& bullet = FireOne();
  // Read before the first step, while the bullet still has its launch speed. Falling below half of
  // it later proves contact, so the missing mark cannot be put down to a miss.
  const float speed = bullet.GetComponent<Rigidbody>()->velocity().z;
  game.StepFrames(30);
  EXPECT_LT(bullet.GetComponent<Rigidbody>()->velocity().z, 0.5f * speed) << "it did strike";
  EXPECT_TRUE(bullet.isFlying());
  EXPECT_FALSE(Spare(bullet));
  EXPECT_EQ(MarksShown(), 0);
}

// The aim ray does not see layer 2, the bullet does: it was aimed at the enemy behind.
TEST_F(Bullets, ATargetBulletStrikingAWallFirstEndsSlowMotion) {
  Box("Enemy", {0, 3.12f, 12}, 10, {1, 1, 1});
  Box("Glass", {0, 3.12f, 6}, 2);
  BulletHandler& bullet = FireOne();
  // Fatal, because with an ordinary bullet slow motion would never start and the checks after the
  // flight would pass without showing anything.
  ASSERT_TRUE(bullet.isHittingTarget());
  ASSERT_TRUE(GameManager::Instance->slowMotioning());
  game.StepFrames(40);
  EXPECT_FALSE(GameManager::Instance->slowMotioning());
  EXPECT_TRUE(gun().canFire);
  EXPECT_TRUE(Spare(bullet));
  EXPECT_EQ(MarksShown(), 0) << "layer 2 takes no marks";
}

struct RangeCase {
  const char* name;
  bool aimed;
  float beyond;  // how far past the limit the bullet is put
  bool returned;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << c.name;
}

class BulletRange : public Bullets, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(BulletRange, OnlyBeyondTheLimitDoesABulletGoBack) {
  const RangeCase& c = GetParam();
  // The enemy is there only to make the bullet a target bullet at launch; the bullet is moved away
  // before it can get there.
  if (c.aimed) Box("Enemy", {0, 3.12f, 20}, 10, {1, 1, 1});
  BulletHandler& bullet = FireOne();
  ASSERT_EQ(bullet.isHittingTarget(), c.aimed);
  body().SetIsKinematic(true);  // the gun holds still, so the distance is the test's
  Rigidbody& rb = *bullet.GetComponent<Rigidbody>();
  // Stops the bullet's own flight, which would otherwise add to the distance during the frame
  // stepped below.
  rb.SetVelocity({});
  const float limit = GameManager::Instance->bulletDestroyDistance;
  // Straight behind the gun and away from the enemy. With 0 beyond, the distance equals the limit
  // and the bullet stays out; with 0.01 it is past the limit and goes back.
  bullet.transform().SetPosition(kGunAt - Vector3(0, 0, limit + c.beyond));
  game.StepFrames(1);
  EXPECT_EQ(!bullet.isFlying(), c.returned);
  EXPECT_EQ(Spare(bullet), c.returned);
  // A target bullet that goes back without a hit must also end slow motion, or the game would stay
  // slow with nothing left to wait for. At the limit itself it flies on and slow motion lasts.
  if (c.aimed) {
    EXPECT_EQ(devLog.Contains("Bullet did not hit the target"), c.returned);
    EXPECT_EQ(GameManager::Instance->slowMotioning(), !c.returned);
  }
}

INSTANTIATE_TEST_SUITE_P(Limit, BulletRange,
                         ::testing::Values(RangeCase{"ExactlyAtTheLimit", false, 0, false},
                                           RangeCase{"JustBeyond", false, 0.01f, true},
                                           RangeCase{"TargetBulletAtTheLimit", true, 0, false},
                                           RangeCase{"TargetBulletBeyond", true, 0.01f, true}),
                         [](const ::testing::TestParamInfo<RangeCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(Bullets, AFlashShownForNoTimeGoesBackTheFrameAfterItsShot) {
  // Set before the shot. Even with no time at all the flash is still active right after firing and
  // goes only with the next frame.
  bullets().muzzleVisibilityTime = 0;
  gun().Fire();
  MuzzleEffectHandler* flash = FlashesInUse().back();
  EXPECT_EQ(flash->GetComponent<ParticleSystem>()->playCount(), 1);
  EXPECT_FALSE(flash->deactivated());
  game.StepFrames(1);
  EXPECT_TRUE(flash->deactivated());
  EXPECT_FALSE(flash->gameObject().activeSelf());
  const auto& spares = bullets().spareMuzzleEffects();
  // A returned flash joins the end of the spare list.
  EXPECT_EQ(spares.back().Get(), flash);
}

TEST_F(Bullets, AFlashLastsItsTimeInGameTime) {
  bullets().muzzleVisibilityTime = 0.25f;
  gun().Fire();
  MuzzleEffectHandler* flash = FlashesInUse().back();
  Time::SetTimeScale(0.5f);
  game.StepRealSeconds(0.45f);
  EXPECT_FALSE(flash->deactivated()) << "0.22 game seconds";
  // Now 0.55 real seconds have passed, 0.275 game seconds at half speed and so past 0.25. A flash
  // timed in real seconds would already have gone during the first wait.
  game.StepRealSeconds(0.1f);
  EXPECT_TRUE(flash->deactivated());
}

// An enemy built the way the enemies code builds one: a body collider tagged "Character" on the
// enemy layer, and a limb with its own rigid body.
class StruckEnemy : public Bullets {
 protected:
  GameObject& Enemy(bool withHandler) {
    GameObject& thug = Box("Thug", {0, 3.12f, 8}, 10, {1, 1, 1});
    thug.SetTag("Character");
    if (withHandler) thug.AddComponent<ThugCharacterHandler>();
    // The body box spans z 7.5 to 8.5 and the arm 8.7 to 9.1, so a bullet coming along the course
    // meets the body first.
    GameObject& limb = Box("Arm", {0, 3.12f, 8.9f}, 10, {0.4f, 0.4f, 0.4f});
    limb.SetTag("Character");
    limb.transform().SetParent(&thug.transform());
    auto& rb = limb.AddComponent<Rigidbody>();
    // Kinematic, so gravity does not pull the arm away before the bullet arrives.
    rb.SetIsKinematic(true);
    return thug;
  }
};

TEST_F(StruckEnemy, ABulletKillsItDisablesTheStruckColliderAndUntagsTheRest) {
  GameObject& thug = Enemy(true);
  BulletHandler& bullet = FireOne();
  game.StepFrames(60);  // slow motion: the enemy was a target
  auto* handler = thug.GetComponent<ThugCharacterHandler>();
  EXPECT_TRUE(handler->isDead());
  EXPECT_FALSE(thug.GetComponent<BoxCollider>()->enabled());
  // Covers the arm as well as the body, though only the body was struck. Both began on layer 10,
  // the layer these tests give their targets, so layer 0 shows that the whole enemy has left it.
  for (Collider* c : thug.GetComponentsInChildren<Collider>(true)) {
    EXPECT_TRUE(c->gameObject().CompareTag("Untagged")) << c->gameObject().name();
    EXPECT_EQ(c->gameObject().layer(), 0);
  }
  EXPECT_TRUE(Spare(bullet));
  EXPECT_FALSE(GameManager::Instance->slowMotioning());
}

TEST_F(StruckEnemy, OneWithoutItsControllerIsReportedAndEndsSlowMotion) {
  GameObject& thug = Enemy(false);
  BulletHandler& bullet = FireOne();
  // The layer alone makes it a target; the missing controller comes to light only when the bullet
  // strikes.
  ASSERT_TRUE(bullet.isHittingTarget());
  game.StepFrames(60);
  EXPECT_TRUE(devLog.Contains("Ray wasn't able to detect Thug controller on a character"));
  EXPECT_FALSE(GameManager::Instance->slowMotioning());
  // The struck collider is switched off even without a controller, while the tag below stays as it
  // was.
  EXPECT_FALSE(thug.GetComponent<BoxCollider>()->enabled());
  EXPECT_TRUE(thug.CompareTag("Character")) << "no controller, nothing re-tagged";
  EXPECT_TRUE(Spare(bullet));
}

}  // namespace
}  // namespace kb::test
