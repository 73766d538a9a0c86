// The gun keeps to its plane for a whole level of tapping: after every physics step its barrel
// has no sideways part and it spins about the world x axis only. A barrel turned a few degrees
// sends late shots metres to the side of what the player aimed at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gun/GunController.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "shipped_game.h"

namespace kb::test {
namespace {

// Driven after the physics world's own step (systems run in the order they were added).
class PlaneWatch final : public EngineSystem {
 public:
  void PhysicsStep(float /*step*/) override {
    GunController* gun = GunController::instance.Get();
    if (!gun || !gun->firingPoint || !gun->gunTr) return;
    const Rigidbody* body = gun->gunTr->GetComponent<Rigidbody>();
    if (!body || body->isKinematic()) return;
    ++steps;
    const Vector3 barrel = gun->firingPoint->forward();
    const Vector3 spin = body->angularVelocity();
    worstSideways = std::max(worstSideways, std::fabs(barrel.x));
    worstOffAxisSpin = std::max({worstOffAxisSpin, std::fabs(spin.y), std::fabs(spin.z)});
    worstSidewaysPlace = std::max(worstSidewaysPlace, std::fabs(body->position().x));
  }

  int steps = 0;
  float worstSideways = 0, worstOffAxisSpin = 0, worstSidewaysPlace = 0;
};

TEST(BarrelPlane, StaysInThePlaneAfterEveryPhysicsStepOfALongLevel) {
  ShippedGame play(HeadlessOptions{.seed = 3});
  ASSERT_TRUE(play.StepUntil(ShippedGame::Change::Started, 900)) << "the bot never pressed start";
  PlaneWatch watch;
  play.game().engine().AddSystem(&watch);
  // A steady tap every 22 frames at the screen's centre, for as long as the level goes on.
  const Vector2 centre{540, 960};
  int frames = 0, shots = 0;
  for (; frames < 3000; ++frames) {
    if (frames % 22 == 0) {
      Input::PointerDown(0, centre);
      ++shots;
    }
    if (frames % 22 == 1) Input::PointerUp(0, centre);
    const ShippedGame::Change change = play.Step(false);
    if (change == ShippedGame::Change::Won || change == ShippedGame::Change::Failed) break;
  }
  Input::PointerUp(0, centre);
  play.game().engine().RemoveSystem(&watch);

  EXPECT_GT(watch.steps, 1000) << "too short a level to show a drift (" << frames << " frames)";
  EXPECT_GE(shots, 30);
  EXPECT_LT(watch.worstSideways, 1e-4f) << "the barrel turned out of the y-z plane";
  EXPECT_EQ(watch.worstOffAxisSpin, 0.0f) << "a spin about world y or z was left after a step";
  EXPECT_LT(watch.worstSidewaysPlace, 1e-4f) << "the gun moved sideways";
}

}  // namespace
}  // namespace kb::test
