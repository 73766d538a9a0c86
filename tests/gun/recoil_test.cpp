// The recoil of a shot, worked out from the barrel's angle and the gun's height, and the
// physics-step clamps that keep the gun in its plane.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "gun_fixture.h"

namespace kb::test {
namespace {

// Round numbers, so the expected values read off the rules: U = 30 (1 - t), lift 6 + t (2 - 6),
// B = 100 k, t = height / 8.
GunTest::Tuning Plain(float maxY = 8) {
  return [=](GunController& g, BulletSystem& b) {
    g.backForce = 100;
    g.backwardForceFactor = 0.5f;
    g.maxUpSupport = 30;
    g.maxY = maxY;
    g.fireVerticalForce = {2, 6};
    g.torque = 1;
    b.bulletsPerFire = 0;
  };
}

struct RecoilCase {
  const char* name;
  float theta;
  float height;  // of the gun body above the starting platform
  float maxY;
  float spinZ;   // the spin axis A is (0, 0, spinZ)
  float k;       // force factor
  float t;       // height fraction
  float forceY;  // after the rule that removes an upward part above maxY
};

void PrintTo(const RecoilCase& c, std::ostream* os) {
  *os << c.name;
}

class Recoil : public GunTest, public ::testing::WithParamInterface<RecoilCase> {};

TEST_P(Recoil, FollowsTheAngleAndTheHeight) {
  const RecoilCase& c = GetParam();
  Configure(Plain(c.maxY));
  StartScene();
  Play();
  PlaceGun({0, c.height, 0}, c.theta);
  gun().Fire();
  const GunController::Recoil& r = gun().lastRecoil();
  ASSERT_NEAR(r.theta, c.theta, 1e-3f);
  EXPECT_EQ(r.spinAxis, Vector3(0, 0, c.spinZ));
  EXPECT_EQ(r.forceFactor, c.k);
  EXPECT_NEAR(gun().heightFromPlatform(), c.height, 1e-4f);
  EXPECT_NEAR(r.heightFraction, c.t, 1e-5f);
  EXPECT_NEAR(r.upSupport, 30 * (1 - c.t), 1e-4f);
  EXPECT_NEAR(r.lift, 6 + c.t * (2 - 6), 1e-4f);
  const float b = 100 * c.k;
  const Vector3 g = gun().gunTr->forward();
  EXPECT_NEAR(r.force.z, -b * g.z, 1e-3f);
  EXPECT_NEAR(r.force.y, c.forceY, 1e-3f);
  EXPECT_EQ(r.sign, 1.0f) << "nothing behind the muzzle";
}

constexpr float kRoot2 = 0.70710678f;

INSTANTIATE_TEST_SUITE_P(
    Angles, Recoil,
    ::testing::Values(
        // Barrel along the course: spin back, half force, pushed back; up support and the
        // vertical part of the barrel make the vertical force.
        RecoilCase{"Theta0", 0, 2, 8, -1, 0.5f, 0.25f, 22.5f},
        RecoilCase{"Theta45", 45, 2, 8, -1, 0.5f, 0.25f, 22.5f - 50 * kRoot2},
        // Straight up: spin forward, yet the half force (the two rules part at 90 exactly).
        RecoilCase{"Theta90", 90, 2, 8, 1, 0.5f, 0.25f, 22.5f - 50},
        RecoilCase{"Theta135", 135, 2, 8, 1, 1, 0.25f, 22.5f - 100 * kRoot2},
        RecoilCase{"Theta180", 180, 2, 8, 1, 1, 0.25f, 22.5f},
        // Straight down: spin back again, half force, pushed up.
        RecoilCase{"Theta270", 270, 2, 8, -1, 0.5f, 0.25f, 22.5f + 50},
        // maxY 0: t is 0 at any height, and any height above 0 loses the upward part.
        RecoilCase{"MaxYZero", 180, 2, 0, 1, 1, 0, 0},
        // Above maxY: no up support, the smallest lift, and no upward force.
        RecoilCase{"AboveMaxY", 270, 12, 8, -1, 0.5f, 1, 0},
        // Above maxY a downward force is kept.
        RecoilCase{"AboveMaxYPointingUp", 90, 12, 8, 1, 0.5f, 1, -50}),
    [](const ::testing::TestParamInfo<RecoilCase>& p) { return std::string(p.param.name); });

// Reads the gun body in its own FixedUpdate, which comes after the gun's (it is made later): what
// the clamps left, before the physics step.
class ClampProbe : public Component {
  KB_COMPONENT(ClampProbe)

 public:
  Ref<Rigidbody> body;
  Vector3 velocity, spin;
  int steps = 0;

 protected:
  void FixedUpdate() override {
    velocity = body->velocity();
    spin = body->angularVelocity();
    ++steps;
  }
};

KB_REGISTER(ClampProbe, s) {}

class RecoilStep : public GunTest {
 protected:
  void SetUp() override {
    Configure(Plain());
    StartScene();
    Play();
    game.StepFrames(1);  // the opening shot's forces are spent
  }
  void OneStep() { game.StepFrames(1, Time::fixedDeltaTime()); }
};

// What the shot does to the body in the next physics step: lift as an impulse, the force over
// one step, gravity, and the spin about x that the gun's turned inertia axes make of the twist
// about z.
TEST_F(RecoilStep, TheShotReachesTheBodyInTheNextStep) {
  PlaceGun({0, 2, 0}, 180);
  body().SetVelocity({0, 3, 5});  // every shot starts from rest
  gun().Fire();
  const float dt = Time::fixedDeltaTime(), m = body().mass();
  OneStep();
  const GunController::Recoil& r = gun().lastRecoil();
  EXPECT_NEAR(body().velocity().y, (r.lift + r.force.y * dt) / m - gun().gravitationalPull * dt, 1e-3f);
  EXPECT_NEAR(body().velocity().z, r.force.z * dt / m, 1e-3f);
  EXPECT_GT(body().velocity().z, 0.0f) << "the barrel points back: the gun goes forward";
  EXPECT_GT(std::fabs(body().angularVelocity().x), 0.01f) << "the twist turns the gun over";
  EXPECT_NEAR(body().angularVelocity().z, 0.0f, 0.01f);
}

// Standing on its butt, the probe down the barrel finds the platform: force and spin turn round,
// the lift does not.
TEST_F(RecoilStep, AStuckUpMuzzleTurnsForceAndSpinRound) {
  float spin[2], lift[2];
  for (const bool stuck : {false, true}) {
    PlaceGun({0, stuck ? 0.6f : 2.0f, 0}, 100);
    gun().Fire();
    EXPECT_EQ(gun().lastRecoil().sign, stuck ? -1.0f : 1.0f);
    lift[stuck] = gun().lastRecoil().lift;
    OneStep();
    spin[stuck] = body().angularVelocity().x;
    game.StepFrames(1);
  }
  EXPECT_GT(std::fabs(spin[0]), 0.01f);
  EXPECT_NEAR(spin[1], -spin[0], 0.02f * std::fabs(spin[0]));
  EXPECT_GT(lift[1], 0.0f);
  EXPECT_GT(lift[1], lift[0]) << "lower, so more lift, and never turned round";
}

// The clamps act on a body free to move and turn any way, so they alone keep it in the plane.
TEST_F(GunTest, EveryPhysicsStepClampsTheGunIntoItsPlane) {
  Configure([](GunController& g, BulletSystem& b) {
    Plain()(g, b);
    g.maxForwardVelocity = 8;
    g.maxBackwardVelocity = 4;
    g.maxVerticalVelocity = 9;
    g.angularVelocityRange = {-5, 6};
  });
  StartScene();
  Play();
  game.StepFrames(1);
  PlaceGun({0, 20, 0}, 180);
  body().SetIsKinematic(false);
  body().SetConstraints(RigidbodyConstraints::None);
  auto& probe = GameObject::Create("Probe").AddComponent<ClampProbe>();
  probe.body = body();
  game.StepFrames(1);  // the probe's first frame: its FixedUpdate runs from the next one
  struct Case {
    Vector3 velocity, spin;
    Vector3 velocityAfter;
    float spinXAfter;
  };
  for (const Case c :
       {Case{{3, 1, 2}, {1, 2, 3}, {0, 1, 2}, 1}, Case{{-3, 20, 30}, {10, -2, 0}, {0, 9, 8}, 6},
        Case{{0, -20, -30}, {-10, 0, 5}, {0, -9, -4}, -5}}) {
    body().SetVelocity(c.velocity);
    body().SetAngularVelocity(c.spin);
    const int before = probe.steps;
    game.StepFrames(1, Time::fixedDeltaTime());
    ASSERT_EQ(probe.steps, before + 1);
    EXPECT_EQ(probe.velocity, c.velocityAfter);
    EXPECT_EQ(probe.spin, Vector3(c.spinXAfter, 0, 0));
  }
}

}  // namespace
}  // namespace kb::test
