// Resting bodies sleep, and wake when something happens to them.
#include <ostream>

#include "physics_fixture.h"

namespace kb::testing {
namespace {

// Drops boxes onto the ground, whose top face is at y = 0, runs a fixed number of steps and checks
// who sleeps, where bodies lie and which contact hooks were heard. Time passes only through Steps,
// so a test first lets the body fall asleep, asserts that it did, then disturbs it and steps
// again. Without that assertion a body that never slept could pass for one that woke. RestingBox
// does the settling for several tests and for the parameterised waking cases, which differ only in
// the poke they apply.
class Sleep : public PhysicsFixture {
 protected:
  // A box dropped on the ground and left to rest for a few seconds.
  Rigidbody& RestingBox(Vector3 at = {0, 0.6f, 0}) {
    // The default height leaves a gap of 0.1: a unit box centred at 0.6 has its bottom at 0.1, so
    // it lands and rests with its centre near 0.5. Ground must be built first, or the box falls
    // for all 400 steps.
    Rigidbody& box = DynamicBox("Box", at);
    Steps(400);
    return box;
  }
};

TEST_F(Sleep, ABodyAtRestSleepsAndStaysWhereItLies) {
  Ground();
  Rigidbody& box = RestingBox();
  EXPECT_TRUE(box.IsSleeping());
  EXPECT_EQ(world().awakeBodyCount(), 0);
  const Vector3 lying = box.position();
  Steps(100);
  // Compared exactly, so even the smallest drift while asleep fails.
  EXPECT_EQ(box.position(), lying);
}

TEST_F(Sleep, ABodySleepsHalfASecondAfterItComesToRest) {
  Ground();
  Rigidbody& box = DynamicBox("Box", {0, 0.6f, 0});
  // The two checks bracket the moment of falling asleep, after step 40 and by step 150, and do not
  // measure it exactly.
  Steps(40);
  ASSERT_FALSE(box.IsSleeping()) << "still settling";
  Steps(110);
  EXPECT_TRUE(box.IsSleeping());
}

// A body asleep under a moving body in the hierarchy: the parent's move carries the child's
// object along, and the child's object goes back to where the child lies.
TEST_F(Sleep, ASleepingBodyStaysWhereItLiesWhenItsParentBodyMoves) {
  Ground();
  Rigidbody& parent = DynamicBox("Parent", {0, 3, 0});
  // Held kinematic, the parent stays up at y = 3 while the child settles. Made dynamic again
  // below, it falls only once the child sleeps.
  parent.SetIsKinematic(true);
  GameObject& childObject = Object("Child", {3, 0.6f, 0}, &parent.gameObject());
  AddBox(childObject, Vector3::one());
  Rigidbody& child = childObject.AddComponent<Rigidbody>();
  Steps(150);
  ASSERT_TRUE(child.IsSleeping());
  const Vector3 lying = child.position();
  parent.SetIsKinematic(false);
  Steps(60);
  EXPECT_LT(parent.position().y, 2.0f) << "the parent fell";
  EXPECT_LT((child.position() - lying).magnitude(), 1e-4f);
}

TEST_F(Sleep, KinematicBodiesNeverSleep) {
  Ground();
  Rigidbody& box = DynamicBox("Held", {0, 0.5f, 0});
  box.SetIsKinematic(true);
  // As many steps as RestingBox gives a dynamic box to fall asleep.
  Steps(400);
  EXPECT_FALSE(box.IsSleeping());
}

// The poke is a plain function pointer, so its lambdas can capture nothing: they act through the
// body they are given or through global physics calls. The name becomes part of the test's name
// and must be unique and made of letters and digits.
struct WakeCase {
  const char* name;
  void (*poke)(Rigidbody&);
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const WakeCase& c, std::ostream* os) {
  *os << c.name;
}

class Waking : public Sleep, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(Waking, WhatGameCodeDoesToASleepingBodyWakesIt) {
  Ground();
  Rigidbody& box = RestingBox();
  ASSERT_TRUE(box.IsSleeping());
  const Vector3 lying = box.position();
  const Quaternion facing = box.rotation();
  GetParam().poke(box);
  // Few enough steps that a woken box has no time to settle and sleep again before the check.
  Steps(30);
  EXPECT_FALSE(box.IsSleeping());
  // Either a move or a turn will do, since the spin case turns the box about its vertical axis and
  // need not shift it.
  EXPECT_TRUE((box.position() - lying).magnitude() > 0.05f ||
              Quaternion::Angle(box.rotation(), facing) > 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Pokes, Waking,
                         ::testing::Values(WakeCase{"Velocity",
                                                    [](Rigidbody& b) {
                                                      b.SetVelocity({0, 3, 0});
                                                    }},
                                           WakeCase{"Impulse",
                                                    [](Rigidbody& b) {
                                                      b.AddForce({0, 4, 0}, ForceMode::Impulse);
                                                    }},
                                           WakeCase{"Spin",
                                                    [](Rigidbody& b) {
                                                      b.AddTorque({0, 20, 0}, ForceMode::VelocityChange);
                                                    }},
                                           WakeCase{"Moved",
                                                    [](Rigidbody& b) {
                                                      b.transform().Translate({0, 1, 0});
                                                    }},
                                           WakeCase{"GravityFlipped",
                                                    [](Rigidbody&) {
                                                      Physics::SetGravity({0, 9.81f, 0});
                                                    }},
                                           WakeCase{"MovedTowards",
                                                    [](Rigidbody& b) {
                                                      b.MovePosition(b.position() + Vector3{0, 1, 0});
                                                    }},
                                           // Moves no setter of the body reports: the step still sees them.
                                           WakeCase{"ParentMoved",
                                                    [](Rigidbody& b) {
                                                      GameObject& holder = GameObject::Create("Holder");
                                                      // Reparenting keeps the box's world pose, so the
                                                      // lift comes from the holder's move alone.
                                                      b.transform().SetParent(&holder.transform(), true);
                                                      (void)Physics::Raycast({0, 10, 0}, {0, -1, 0});  // seen
                                                      holder.transform().Translate({0, 1, 0});
                                                    }}),
                         ByName());

// A layer change is no move, and no setter of the body reports it: the step still sees it.
TEST_F(Sleep, ASleepingBodyMovedToALayerThatMissesTheGroundFallsThrough) {
  Ground();
  // Set while the box is still on its first layer, so it can come to rest on the ground, which is
  // on layer 0.
  Physics::IgnoreLayerCollision(0, 3);
  Rigidbody& box = RestingBox();
  ASSERT_TRUE(box.IsSleeping());
  box.gameObject().SetLayer(3);
  Steps(30);
  EXPECT_LT(box.position().y, 0.3f) << "it lay at 0.5 and falls through";
}

TEST_F(Sleep, TakingAwayWhatABodyRestsOnWakesIt) {
  Ground();
  GameObject& crate = Object("Crate", {0, 0.5f, 0});
  // The crate's top is at y = 1, so the box rests on it at about 1.5. Once the crate's collider is
  // off, the box ends near 0.5, under the limit of 0.6.
  BoxCollider& solid = AddBox(crate, {2, 1, 2});
  Rigidbody& box = RestingBox({0, 1.6f, 0});
  ASSERT_TRUE(box.IsSleeping());
  solid.SetEnabled(false);  // the crate breaks
  Steps(60);
  EXPECT_LT(box.position().y, 0.6f) << "it fell onto the ground";
}

TEST_F(Sleep, ASleepingContactRaisesNoExit) {
  Ground();
  Rigidbody& box = DynamicBox("Box", {0, 0.6f, 0});
  // Added before the first step, so the landing itself is recorded.
  ContactRecorder& rec = Record(box.gameObject());
  Steps(600);
  ASSERT_TRUE(box.IsSleeping());
  EXPECT_EQ(rec.Count(HookRecord::CollisionEnter), 1);
  EXPECT_EQ(rec.Count(HookRecord::CollisionExit), 0);
}

// What a sleeping body touches is taken as it was the step before, until something changes on
// either side: here the ground under it is moved away by game code (the box sleeps on, in the
// air), and a volume around another sleeping box is switched off.
TEST_F(Sleep, ASleepingBodysContactsEndWhenWhatItTouchesMovesAwayOrGoes) {
  GameObject& ground = Ground();
  Rigidbody& box = DynamicBox("Box", {0, 0.6f, 0});
  ContactRecorder& onGround = Record(box.gameObject());
  Rigidbody& inside = DynamicBox("Inside", {5, 0.6f, 0});
  GameObject& volume = Object("Volume", {5, 0.5f, 0});
  // The volume spans x from 3.5 to 6.5: it holds the box at 5 from the start and leaves out the
  // one at 0.
  BoxCollider& trigger = AddBox(volume, {3, 3, 3});
  trigger.SetIsTrigger(true);
  ContactRecorder& inVolume = Record(inside.gameObject());
  Steps(600);
  ASSERT_TRUE(box.IsSleeping());
  ASSERT_TRUE(inside.IsSleeping());
  ASSERT_EQ(onGround.Count(HookRecord::CollisionEnter), 1);
  ASSERT_EQ(inVolume.Count(HookRecord::TriggerEnter), 1);
  Steps(100);  // asleep, nothing changes
  EXPECT_EQ(onGround.Count(HookRecord::CollisionExit), 0);
  EXPECT_EQ(inVolume.Count(HookRecord::TriggerExit), 0);

  ground.transform().SetPosition({0, -50, 0});
  Steps(5);
  EXPECT_EQ(onGround.Count(HookRecord::CollisionExit), 1);
  trigger.SetEnabled(false);
  Steps(5);
  EXPECT_EQ(inVolume.Count(HookRecord::TriggerExit), 1);
}

TEST_F(Sleep, AJointedPileSleepsAsAWholeAndEverythingStaysAwakeWhenAskedTo) {
  for (bool allowed : {true, false}) {
    Restart();
    // Comes after Restart, which replaces the engine and its world.
    world().SetSleepingAllowed(allowed);
    Ground();
    Rigidbody& a = DynamicBox("A", {0, 2, 0});
    Rigidbody& b = DynamicBox("B", {1.1f, 2, 0});
    b.gameObject().AddComponent<HingeJoint>().connectedBody = a;
    Steps(600);
    // A count of 1, one hinged box asleep and the other awake, fails in both passes.
    EXPECT_EQ(world().awakeBodyCount(), allowed ? 0 : 2) << "sleeping allowed " << allowed;
  }
}

TEST_F(Sleep, RunsThatFallAsleepStillRepeatBitForBit) {
  auto run = [&] {
    Ground();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 8; ++i) {
      // Staggered and tilted so that the boxes tumble: box 4 starts at (0.4, 6.2, 0), turned by
      // (36, 52, 0).
      Rigidbody& rb =
          DynamicBox("Box" + std::to_string(i), {0.4f * (i % 3), 1.0f + 1.3f * i, 0.3f * (i % 2)});
      rb.transform().SetEulerAngles({9.0f * i, 13.0f * i, 0});
      bodies.push_back(&rb);
    }
    Steps(500);
    std::vector<float> state;
    for (Rigidbody* rb : bodies) {
      const Vector3 p = rb->position();
      const Quaternion q = rb->rotation();
      // The sleep flag is part of the state, so runs that end in equal poses but differ in who
      // sleeps do not match.
      state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, rb->IsSleeping() ? 1.0f : 0.0f});
    }
    return state;
  };
  // The state is copied out as plain floats because Restart ends the engine that these bodies
  // belong to.
  const std::vector<float> first = run();
  Restart();
  const std::vector<float> second = run();
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace kb::testing
