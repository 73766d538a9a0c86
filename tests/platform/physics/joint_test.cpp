// Joints: bodies held to each other or to the world, with limits, built and dropped as their
// bodies come and go.
#include <cmath>
#include <ostream>

#include "physics_fixture.h"

namespace kb::testing {
namespace {

class Joints : public PhysicsFixture {
 protected:
  // A 1 x 0.2 x 0.2 bar whose left end is at `left`, lying along +x.
  Rigidbody& Bar(const std::string& name, Vector3 left) {
    // The bar is 1 long, so its centre is half a unit right of `left`. In the bar's own space the
    // left end is then x = -0.5 and the right end 0.5, which the anchors below use.
    GameObject& go = Object(name, left + Vector3{0.5f, 0, 0});
    AddBox(go, {1, 0.2f, 0.2f});
    return go.AddComponent<Rigidbody>();
  }
  // Degrees the bar's axis points below the horizontal.
  static float DropAngle(const Rigidbody& bar) {
    // A level bar has along.y = 0 and gives 0 degrees; one hanging straight down has -1 and gives
    // 90. A bar swung past the vertical reads less than 90 again.
    const Vector3 along = bar.rotation() * Vector3::right();
    return std::asin(-along.y) * Mathf::Rad2Deg;
  }
};

TEST_F(Joints, AHingeToTheWorldKeepsItsPivotWhileTheBarSwings) {
  Rigidbody& bar = Bar("Pendulum", {0, 3, 0});
  // With no connected body set, the hinge holds the bar to the world, at the place where its
  // anchor was: (0, 3, 0).
  auto& hinge = bar.gameObject().AddComponent<HingeJoint>();
  hinge.anchor = {-0.5f, 0, 0};
  hinge.axis = {0, 0, 1};
  bar.SetDrag(3.0f);  // it comes to rest hanging straight down
  Steps(500);
  EXPECT_TRUE(hinge.isActive());
  const Vector3 pivot = bar.transform().TransformPoint(hinge.anchor);
  EXPECT_LT((pivot - Vector3{0, 3, 0}).magnitude(), 0.02f);
  EXPECT_NEAR(DropAngle(bar), 90.0f, 2.0f) << "it swung down about the pivot";
  EXPECT_NEAR(bar.position().z, 0.0f, 1e-3f) << "a hinge turns about its axis only";
}

struct LimitCase {
  const char* name;
  bool cone;
  float limit;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class JointLimits : public Joints, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(JointLimits, StopTheSwingAtTheLimit) {
  const LimitCase& c = GetParam();
  Rigidbody& bar = Bar("Arm", {0, 3, 0});
  if (c.cone) {
    auto& cone = bar.gameObject().AddComponent<ConeTwistJoint>();
    cone.anchor = {-0.5f, 0, 0};
    cone.axis = {1, 0, 0};
    // Both swing spans get the same limit, so it does not matter which of them the fall uses up.
    cone.swingSpan1 = cone.swingSpan2 = c.limit;
    cone.twistSpan = 5;
  } else {
    auto& hinge = bar.gameObject().AddComponent<HingeJoint>();
    hinge.anchor = {-0.5f, 0, 0};
    hinge.axis = {0, 0, 1};
    hinge.useLimits = true;
    // The range is the same on both sides, so the sign of the angle in which the bar falls plays
    // no part.
    hinge.minAngle = -c.limit;
    hinge.maxAngle = c.limit;
  }
  Steps(200);
  // Gravity keeps pressing the bar against its limit, so it ends near the limit; three degrees
  // allow for the give of the solver.
  EXPECT_NEAR(DropAngle(bar), c.limit, 3.0f);
  const Vector3 pivot = bar.transform().TransformPoint({-0.5f, 0, 0});
  EXPECT_LT((pivot - Vector3{0, 3, 0}).magnitude(), 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JointLimits,
                         ::testing::Values(LimitCase{"Hinge30", false, 30}, LimitCase{"Hinge60", false, 60},
                                           LimitCase{"ConeTwist20", true, 20},
                                           LimitCase{"ConeTwist50", true, 50}),
                         ByName());

TEST_F(Joints, AJointedPairMovesAsOneBody) {
  Rigidbody& upper = Bar("Upper", {0, 2, 0});
  // Upper reaches from x = 0 to 1 and Lower from 1 to 2, so they meet at (1, 2, 0), where the
  // knee's anchor lies.
  Rigidbody& lower = Bar("Lower", {1, 2, 0});
  upper.SetUseGravity(false);
  lower.SetUseGravity(false);
  auto& knee = lower.gameObject().AddComponent<ConeTwistJoint>();
  knee.connectedBody = upper;
  knee.anchor = {-0.5f, 0, 0};
  upper.SetVelocity({0, 0, 3});  // only one side is pushed
  Steps(100);
  const Vector3 upperEnd = upper.transform().TransformPoint({0.5f, 0, 0});
  const Vector3 lowerEnd = lower.transform().TransformPoint({-0.5f, 0, 0});
  EXPECT_LT((upperEnd - lowerEnd).magnitude(), 0.03f);
  EXPECT_GT(lower.position().z, 1.0f) << "the pushed side pulled the other along";
}

// The joint must remember where its anchor lay on each body at the start. If it took the pose at
// the moment it becomes active, it would keep the gap that the animation has opened.
TEST_F(Joints, WaitBetweenKinematicBodiesAndHoldFromTheAuthoredPoseOnceDynamic) {
  Rigidbody& upper = Bar("Upper", {0, 2, 0});
  Rigidbody& lower = Bar("Lower", {1, 2, 0});
  upper.SetIsKinematic(true);
  lower.SetIsKinematic(true);
  auto& joint = lower.gameObject().AddComponent<HingeJoint>();
  joint.connectedBody = upper;
  joint.anchor = {-0.5f, 0, 0};
  joint.axis = {0, 0, 1};
  Steps(5);
  EXPECT_FALSE(joint.isActive());
  // Animation moves the lower limb away before the character goes limp.
  lower.transform().SetPosition({1.5f, 1.0f, 0});
  Steps(2);
  upper.SetIsKinematic(false);
  lower.SetIsKinematic(false);
  Steps(60);
  EXPECT_TRUE(joint.isActive());
  const Vector3 upperEnd = upper.transform().TransformPoint({0.5f, 0, 0});
  const Vector3 lowerEnd = lower.transform().TransformPoint({-0.5f, 0, 0});
  EXPECT_LT((upperEnd - lowerEnd).magnitude(), 0.05f) << "pulled back together at the authored anchor";
}

TEST_F(Joints, AWaitingJointTakesANewConnectedBodyAtOnce) {
  Rigidbody& held = Bar("Held", {0, 2, 0});
  Rigidbody& frozen = Bar("Frozen", {1, 2, 0});
  held.SetIsKinematic(true);
  frozen.SetIsKinematic(true);
  auto& joint = held.gameObject().AddComponent<HingeJoint>();
  joint.connectedBody = frozen;
  Steps(5);
  ASSERT_FALSE(joint.isActive()) << "nothing to solve between two kinematic bodies";
  Rigidbody& loose = Bar("Loose", {1, 2.5f, 0});
  // This step lets the world take in the new bar while the joint still points at the frozen one,
  // so the bar's arrival cannot be what wakes the joint later.
  Steps(1);
  ASSERT_FALSE(joint.isActive());
  // No body changed since the joint last tried: only its own connection did.
  joint.connectedBody = loose;
  Steps(1);
  EXPECT_TRUE(joint.isActive());
}

TEST_F(Joints, LoseTheirHoldWhenTheOtherBodyGoes) {
  Rigidbody& anchorBody = Bar("Anchor", {0, 3, 0});
  anchorBody.SetIsKinematic(true);
  Rigidbody& hanging = Bar("Hanging", {1, 3, 0});
  auto& joint = hanging.gameObject().AddComponent<ConeTwistJoint>();
  joint.connectedBody = anchorBody;
  joint.anchor = {-0.5f, 0, 0};
  Steps(20);
  ASSERT_TRUE(joint.isActive());
  // The joint sits on the hanging bar and outlives the body it was built with, so it must let go
  // without using that body again.
  Object::DestroyImmediate(anchorBody.gameObject());
  Steps(50);
  EXPECT_FALSE(joint.isActive());
  // While held, the bar's centre stays within half a unit of the pivot at y = 3 and cannot get
  // below 2.5. Less than 1.5 means it is really free.
  EXPECT_LT(hanging.position().y, 1.5f) << "it falls free";
}

TEST_F(Joints, KeepTheirBodiesFromCollidingUnlessAsked) {
  for (bool collide : {false, true}) {
    // Each pass starts in a fresh world, so neither boxes nor records of the first pass reach the
    // second.
    Restart();
    Rigidbody& a = DynamicBox("A", {0, 3, 0});
    // The boxes are 1 wide and 0.6 apart, so they overlap by 0.4 from the start. Without gravity
    // only the joint setting decides whether an enter is heard.
    Rigidbody& b = DynamicBox("B", {0.6f, 3, 0});  // overlapping halves
    a.SetUseGravity(false);
    b.SetUseGravity(false);
    auto& joint = b.gameObject().AddComponent<ConeTwistJoint>();
    joint.connectedBody = a;
    joint.enableCollision = collide;
    ContactRecorder& rec = Record(b.gameObject());
    Steps(5);
    EXPECT_EQ(rec.Count(HookRecord::CollisionEnter), collide ? 1 : 0) << "enableCollision " << collide;
  }
}

}  // namespace
}  // namespace kb::testing
