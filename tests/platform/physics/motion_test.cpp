// How bodies move: gravity, the force modes, torque, drag, frozen axes, swept collision, and a
// run that repeats itself exactly.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <ostream>

#include "physics_fixture.h"

namespace kb::testing {
namespace {

// Drives rigid bodies through a live engine and compares their velocity, spin and position with
// figures worked out by hand or with a second run. A test builds its bodies through the fixture,
// sets forces or velocities, advances with Steps, and reads the state back from the Rigidbody or
// its transform. Pushes are gathered and act in the next step, so the order of push, step and read
// matters throughout. FloatingBox removes gravity and drag so that one effect can be measured
// alone; the parameterised classes run one body of checks over a table of cases.
class Motion : public PhysicsFixture {
 protected:
  // A unit box that only moves as the test pushes it.
  Rigidbody& FloatingBox(float mass = 1.0f, Vector3 size = Vector3::one()) {
    Rigidbody& rb = DynamicBox("Box", {0, 10, 0}, mass);
    // DynamicBox builds a unit cube, so the size is changed afterwards. The spins expected in
    // TorqueModes hold only if the inertia follows this new size.
    rb.GetComponent<BoxCollider>()->SetSize(size);
    rb.SetUseGravity(false);
    // Both drags go to zero because the tests compare with tolerances as fine as 1e-5, which even
    // slight damping would exceed.
    rb.SetDrag(0.0f);
    rb.SetAngularDrag(0.0f);
    return rb;
  }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The parameter is the fixed step length in seconds.
class FreeFall : public Motion, public ::testing::WithParamInterface<float> {};

// Bullet integrates semi-implicitly (velocity first, then position with the new velocity), so
// after n steps y = y0 + g * dt^2 * n (n + 1) / 2: the analytic g t^2 / 2 plus g * dt * t / 2.
TEST_P(FreeFall, FollowsTheDiscreteSumAndStaysWithinHalfAStepOfTheAnalyticPath) {
  // Set before step() is read on the next line, since dt, n and the length of each frame all
  // derive from it.
  Time::SetFixedDeltaTime(GetParam());
  const float dt = step(), g = Physics::gravity().y, y0 = 100.0f;
  Rigidbody& rb = DynamicBox("Falling", {0, y0, 0});
  rb.SetDrag(0.0f);
  // Enough steps for one second: 50, 100 or 200. Rounding matters because 1 / dt in floats may
  // land just under the whole number, and a plain cast would then lose a step.
  const int n = static_cast<int>(std::lround(1.0f / dt));
  Steps(n);
  const double t = n * dt;
  // With dt = 0.02 and n = 50 the factor on g is 0.0004 * 50 * 51 / 2 = 0.51, against 0.5 on the
  // analytic path.
  const double discrete = y0 + g * dt * dt * n * (n + 1) / 2.0;
  const double analytic = y0 + g * t * t / 2.0;
  const float y = rb.transform().position().y;
  EXPECT_NEAR(y, discrete, 1e-3);
  // The allowed gap is exactly the difference of the two formulas, 0.01 * g for dt = 0.02, and it
  // shrinks in proportion to the step. The 1e-3 covers rounding only.
  EXPECT_NEAR(y, analytic, std::fabs(g * dt * t / 2.0) + 1e-3);
  EXPECT_NEAR(rb.velocity().y, g * t, 1e-3);
  EXPECT_EQ(world().stepCount(), static_cast<uint64_t>(n)) << "one Bullet step per engine step";
}

INSTANTIATE_TEST_SUITE_P(Steps, FreeFall, ::testing::Values(0.02f, 0.01f, 0.005f));

TEST_F(Motion, AStepLengthChangedAtRunTimeIsTheNextStepsLength) {
  Rigidbody& rb = DynamicBox("Falling", {0, 100, 0});
  rb.SetDrag(0.0f);
  Steps(3);
  // Only the difference across the last step is checked, so the three steps at the earlier length
  // drop out of the result.
  const float before = rb.velocity().y;
  Time::SetFixedDeltaTime(0.003f);
  Steps(1);
  EXPECT_NEAR(rb.velocity().y - before, Physics::gravity().y * 0.003f, 1e-5);
}

// One row of the force table. The expected change is a plain function pointer, so the lambdas in
// the table must not capture; they get value, mass and step as arguments instead.
struct ForceCase {
  const char* name;
  ForceMode mode;
  Vector3 value;
  float mass;
  // Expected velocity change after one step.
  Vector3 (*expected)(Vector3 value, float mass, float step);
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of the struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const ForceCase& c, std::ostream* os) {
  *os << c.name;
}

class ForceModes : public Motion, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeTheVelocityOnceAtTheNextStep) {
  const ForceCase& c = GetParam();
  Rigidbody& rb = FloatingBox(c.mass);
  // A step with no push comes first, so the later change is measured on a body that has already
  // been through the simulation.
  Steps(1);
  rb.AddForce(c.value, c.mode);
  ExpectNear(rb.velocity(), Vector3::zero(), 0.0f);  // gathered, not yet applied
  Steps(1);
  const Vector3 dv = c.expected(c.value, c.mass, step());
  ExpectNear(rb.velocity(), dv, 1e-5f);
  Steps(1);
  ExpectNear(rb.velocity(), dv, 1e-5f);  // acted through one step only
}

// Force and Impulse divide by mass, and only Force and Acceleration scale with the step: the
// impulse {0, 0, 3} on 1.5 kg gives {0, 0, 2} at any step length. The two acceleration rows differ
// only in mass, 1 against 25, and must give the same change. ByName turns the names into test
// names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{"ForceOverMass",
                                                     ForceMode::Force,
                                                     {10, -4, 2},
                                                     2.0f,
                                                     [](Vector3 f, float m, float dt) { return f * dt / m; }},
                                           ForceCase{"AccelerationLightBody",
                                                     ForceMode::Acceleration,
                                                     {0, 5, 1},
                                                     1.0f,
                                                     [](Vector3 a, float, float dt) { return a * dt; }},
                                           ForceCase{"AccelerationHeavyBody",
                                                     ForceMode::Acceleration,
                                                     {0, 5, 1},
                                                     25.0f,
                                                     [](Vector3 a, float, float dt) { return a * dt; }},
                                           ForceCase{"ImpulseOverMass",
                                                     ForceMode::Impulse,
                                                     {0, 0, 3},
                                                     1.5f,
                                                     [](Vector3 j, float m, float) { return j / m; }},
                                           ForceCase{"VelocityChange",
                                                     ForceMode::VelocityChange,
                                                     {1, 2, 3},
                                                     4.0f,
                                                     [](Vector3 v, float, float) { return v; }}),
                         ByName());

struct TorqueCase {
  const char* name;
  ForceMode mode;
  Vector3 torque;
  // An impulse is divided by the inertia of its own axis: 0.5 / (5/6), 1.3 / (13/6) and 1 / (5/3)
  // all give 0.6. The three sides differ so that a mix-up of axes shows. VelocityChange ignores
  // inertia and adds its value as it is.
  Vector3 expectedSpin;  // for a 1 x 2 x 3 box of mass 2
};

void PrintTo(const TorqueCase& c, std::ostream* os) {
  *os << c.name;
}

class TorqueModes : public Motion, public ::testing::WithParamInterface<TorqueCase> {};

TEST_P(TorqueModes, SpinTheBodyAboutItsCentre) {
  const TorqueCase& c = GetParam();
  Rigidbody& rb = FloatingBox(2.0f, {1, 2, 3});
  Steps(1);
  // The torque acts about one principal axis of the box in each case, so the spin keeps its axis
  // and the next step's turn can be predicted from it.
  rb.AddTorque(c.torque, c.mode);
  Steps(1);
  ExpectNear(rb.angularVelocity(), c.expectedSpin, 1e-4f);
  // The turn of the next step is about the same axis and in the same sense as the spin.
  const Quaternion start = rb.rotation();
  Steps(1);
  // For a spin of 0.6 and a step of 0.01 s this is 0.006 rad, about 0.34 degrees. A turn in the
  // opposite sense would be about 0.69 degrees off, far beyond the 0.05 allowed below.
  const float radians = c.expectedSpin.magnitude() * step();
  const Quaternion expected =
      Quaternion::AngleAxis(radians * Mathf::Rad2Deg, c.expectedSpin.normalized()) * start;
  EXPECT_LT(Quaternion::Angle(rb.rotation(), expected), 0.05f);
  // A pure torque must not shift the centre, which still stands where FloatingBox put it.
  ExpectNear(rb.position(), {0, 10, 0}, 1e-5f);
}

// Box inertia: Ixx = m (y^2 + z^2) / 12 = 13/6, Iyy = m (x^2 + z^2) / 12 = 5/3,
// Izz = m (x^2 + y^2) / 12 = 5/6.
INSTANTIATE_TEST_SUITE_P(
    Modes, TorqueModes,
    ::testing::Values(TorqueCase{"ImpulseAboutZ", ForceMode::Impulse, {0, 0, 0.5f}, {0, 0, 0.6f}},
                      TorqueCase{"ImpulseAboutX", ForceMode::Impulse, {1.3f, 0, 0}, {0.6f, 0, 0}},
                      TorqueCase{"ImpulseAboutY", ForceMode::Impulse, {0, -1, 0}, {0, -0.6f, 0}},
                      TorqueCase{"VelocityChange", ForceMode::VelocityChange, {0, 2, 0}, {0, 2, 0}}),
    ByName());

TEST_F(Motion, TorqueAccelerationIsIndependentOfInertia) {
  Rigidbody& small = FloatingBox(1.0f);
  // Thirty times the mass at the same size means thirty times the inertia. It stands 5 m to the
  // side so that the two unit boxes cannot touch.
  Rigidbody& large = DynamicBox("Large", {5, 10, 0}, 30.0f);
  large.SetUseGravity(false);
  large.SetAngularDrag(0.0f);
  Steps(1);
  small.AddTorque({0, 0, 4}, ForceMode::Acceleration);
  large.AddTorque({0, 0, 4}, ForceMode::Acceleration);
  Steps(1);
  EXPECT_NEAR(small.angularVelocity().z, 4 * step(), 1e-5);
  EXPECT_NEAR(large.angularVelocity().z, 4 * step(), 1e-5);
}

TEST_F(Motion, DragScalesTheVelocityByOneMinusDragTimesStepEachStep) {
  Rigidbody& rb = FloatingBox();
  rb.SetDrag(2.0f);
  rb.SetAngularDrag(5.0f);
  // Both velocities are set before the first step, so the damping acts in all five.
  rb.SetVelocity({10, 0, 0});
  rb.SetAngularVelocity({0, 3, 0});
  Steps(5);
  // At a 0.01 s step this is 10 * 0.98^5 = 9.0392, while a continuous decay would give 9.0484. The
  // tolerance of 1e-4 therefore tells the two damping laws apart.
  EXPECT_NEAR(rb.velocity().x, 10 * std::pow(1 - 2 * step(), 5), 1e-4);
  EXPECT_NEAR(rb.angularVelocity().y, 3 * std::pow(1 - 5 * step(), 5), 1e-4);
}

TEST_F(Motion, FrozenAxesTakeNoMotion) {
  Rigidbody& rb = FloatingBox();
  rb.SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationY |
                    RigidbodyConstraints::FreezeRotationZ);
  Steps(1);
  // Every axis is pushed, so the zeros expected below come from the constraints and not from a
  // missing push.
  rb.AddForce({5, 5, 5}, ForceMode::VelocityChange);
  rb.AddTorque({1, 1, 1}, ForceMode::VelocityChange);
  // Ten steps rather than one, so that a small leak along a frozen axis would add up.
  Steps(10);
  ExpectNear(rb.velocity(), {0, 5, 5}, 1e-5f);
  ExpectNear(rb.angularVelocity(), {1, 0, 0}, 1e-5f);
  EXPECT_NEAR(rb.position().x, 0.0f, 1e-6);
}

// Bodies are written back parents first: a body put under another in play is written after it
// from then on, else the parent's write would carry the child's fresh pose along once more.
TEST_F(Motion, ABodyPutUnderAnotherInPlayIsWrittenBackAfterIt) {
  Rigidbody& child = DynamicBox("Child", {2, 10, 0});  // made first: first in the list
  Rigidbody& parent = DynamicBox("Parent", {0, 10, 0});
  Steps(1);
  child.transform().SetParent(&parent.transform());
  Steps(60);
  // Both fall alike: the child keeps its place beside the parent.
  ExpectNear(child.transform().position() - parent.transform().position(), {2, 0, 0}, 1e-3f);
}

TEST_F(Motion, AKinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  Ground();
  Rigidbody& pushed = DynamicBox("Pushed", {0, 0.5f, 0});
  Rigidbody& pusher = DynamicBox("Pusher", {-2, 0.5f, 0});
  pusher.SetIsKinematic(true);
  ContactRecorder& pusherHeard = Record(pusher.gameObject());
  for (int i = 0; i < 60; ++i) {
    // The pusher is moved through its transform alone, 60 times 0.05 m, which takes it from x = -2
    // to x = 1. Its leading face starts 1 m short of the other box and meets it after about 20
    // moves.
    pusher.transform().Translate({0.05f, 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(pusher.position().x, 1.0f, 1e-4);
  EXPECT_NEAR(pusher.position().y, 0.5f, 1e-5) << "no gravity, no push-back for a kinematic body";
  // The pusher's front face ends at x = 1.5, so a unit box pushed ahead of it has its centre near
  // 2. The bound is loose and only proves that the box was driven along.
  EXPECT_GT(pushed.position().x, 1.4f);
  // Kinematic against static is no contact: the pusher slid along the ground unheard.
  ASSERT_EQ(pusherHeard.Count(HookRecord::CollisionEnter), 1);
  EXPECT_EQ(pusherHeard.records[0].other.Get(), &pushed.gameObject());
}

// A platform animated at frame rate moves in some steps and stands still in the steps between:
// in those it is as still as the ground, whatever speed its last move had.
TEST_F(Motion, AKinematicBodyBetweenMovesHasNoSpeed) {
  Rigidbody& platform = DynamicBox("Platform", {0, 0, 0});
  // The scale makes the unit box 0.2 m thick with its top at y = 0.1, so the rider rests at y =
  // 0.6 and starts 1 cm above that.
  platform.transform().SetLocalScale({4, 0.2f, 4});
  platform.SetIsKinematic(true);
  Rigidbody& rider = DynamicBox("Rider", {0, 0.61f, 0});
  // Lets the rider land and come to rest, so that any later sideways shift is due to the platform.
  Steps(100);
  const Vector3 settled = rider.position();
  platform.transform().Translate({0.05f, 0, 0});  // 5 m/s for one step
  Steps(1);
  // If the platform kept the speed of its last move, friction could go on dragging the rider
  // through these 50 steps; at 0.05 m a step that is up to 2.5 m, against the 0.1 m allowed.
  Steps(50);
  EXPECT_NEAR(platform.position().x, 0.05f, 1e-5);
  EXPECT_LT(rider.velocity().magnitude(), 0.05f);
  EXPECT_LT(std::fabs(rider.position().x - settled.x), 0.1f) << "carried by the one move at most";
}

// An animated limb's velocity is worked out only when read; read or not, step after step, it is
// to the bit what Bullet's own working-out gives for the same poses (a plain kinematic body of
// Bullet's beside it, moved the same way).
TEST_F(Motion, AKinematicBodysVelocityIsBulletsOwnWhenReadLate) {
  Rigidbody& limb = FloatingBox();
  limb.SetIsKinematic(true);
  Steps(1);
  btRigidBody beside(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr));
  beside.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
  auto poseOf = [](const Transform& t) {
    const Quaternion q = t.rotation();
    const Vector3 p = t.position();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
  };
  beside.setInterpolationWorldTransform(poseOf(limb.transform()));
  for (int frame = 0; frame < 40; ++frame) {
    if (frame % 5 != 3) {  // still now and then, as between animation frames
      limb.transform().Rotate({0.5f * static_cast<float>(frame), 7.0f, -3.0f});
      limb.transform().Translate({0.01f * static_cast<float>(frame % 7), -0.02f, 0.005f});
    }
    Steps(1);
    beside.setWorldTransform(poseOf(limb.transform()));
    beside.saveKinematicState(step());
    if (frame % 3 != 0) continue;  // the others go unread
    const Vector3 linear = limb.velocity(), angular = limb.angularVelocity();
    const btVector3 &wantLinear = beside.getLinearVelocity(), &wantAngular = beside.getAngularVelocity();
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(linear.x, wantLinear.x());
    EXPECT_EQ(linear.y, wantLinear.y());
    EXPECT_EQ(linear.z, wantLinear.z());
    EXPECT_EQ(angular.x, wantAngular.x());
    EXPECT_EQ(angular.y, wantAngular.y());
    EXPECT_EQ(angular.z, wantAngular.z());
  }
}

// The parameter says whether the body is kinematic; both kinds must arrive in a single step.
class MoveTo : public Motion, public ::testing::WithParamInterface<bool> {};

TEST_P(MoveTo, ReachesTheTargetInTheNextStep) {
  const bool kinematic = GetParam();
  Rigidbody& rb = FloatingBox();
  rb.SetIsKinematic(kinematic);
  Steps(1);
  const Vector3 target{1, 12, 3};
  const Quaternion turned = Quaternion::Euler(0, 90, 0);
  rb.MovePosition(target);
  rb.MoveRotation(turned);
  Steps(1);
  ExpectNear(rb.position(), target, 1e-5f);
  // The transform is checked as well as the body, since the result of the step has to be written
  // back to the game object.
  ExpectNear(rb.transform().position(), target, 1e-5f);
  EXPECT_LT(Quaternion::Angle(rb.rotation(), turned), 0.01f);
  // The move is {1, 2, 3}, so at a 0.01 s step the reported velocity is {100, 200, 300}. Only the
  // kinematic case promises this value here.
  if (kinematic) ExpectNear(rb.velocity(), (target - Vector3(0, 10, 0)) / step(), 1e-2f);
}

// A bool has no name member for ByName to read, so the suite brings its own naming function.
INSTANTIATE_TEST_SUITE_P(Bodies, MoveTo, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Kinematic" : "Dynamic";
                         });

struct SweepCase {
  CollisionDetectionMode mode;
  bool stopsAtWall;
};

void PrintTo(const SweepCase& c, std::ostream* os) {
  *os << (c.mode == CollisionDetectionMode::Continuous ? "Continuous" : "Discrete")
      << (c.stopsAtWall ? "StopsAtTheWall" : "PassesTheWall");
}

class SweptCollision : public Motion, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweptCollision, DecidesWhetherASmallFastBodyCrossesAThinWall) {
  GameObject& wall = Object("Wall", {0, 0, 5});
  AddBox(wall, {4, 4, 0.1f});
  // The outcome depends on this step length: at 3 m a step the small sphere is clear of the wall,
  // which spans z = 4.95 to 5.05, both before and after the crossing.
  Time::SetFixedDeltaTime(0.01f);
  // 3 m a step at 300 m/s: the discrete positions are 0.3, 3.3, 6.3, on either side of the wall.
  GameObject& shot = Object("Shot", {0, 0, 0.3f});
  shot.AddComponent<SphereCollider>().SetRadius(0.05f);
  auto& rb = shot.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetCollisionDetectionMode(GetParam().mode);
  ContactRecorder& seen = Record(shot);
  rb.SetVelocity({0, 0, 300});
  // Eight free steps would carry the shot to z = 24.3, well past the bound of 10 used for the case
  // that crosses.
  Steps(8);
  if (GetParam().stopsAtWall) {
    EXPECT_LT(rb.position().z, 5.0f);
    EXPECT_EQ(seen.Count(HookRecord::CollisionEnter), 1);
  } else {
    EXPECT_GT(rb.position().z, 10.0f);
    EXPECT_EQ(seen.Count(HookRecord::CollisionEnter), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SweptCollision,
                         ::testing::Values(SweepCase{CollisionDetectionMode::Discrete, false},
                                           SweepCase{CollisionDetectionMode::Continuous, true}));

TEST_F(Motion, TheSameInputsGiveTheSameRunBitForBit) {
  // Builds the whole scene, ground included, because each call runs on a fresh engine. It returns
  // plain floats, since the body pointers do not outlive the Restart between the runs.
  auto run = [&] {
    Ground();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
      // The boxes start above one another with small sideways offsets and tilts, so they collide
      // and tumble, and a tiny difference between runs would grow.
      Rigidbody& rb =
          DynamicBox("Box" + std::to_string(i), {0.3f * (i % 3), 1.0f + 1.2f * i, 0.2f * (i % 2)});
      rb.transform().SetEulerAngles({7.0f * i, 11.0f * i, 0});
      rb.AddTorque({0.1f * i, 0, 0.2f}, ForceMode::Impulse);
      bodies.push_back(&rb);
    }
    Steps(150);
    std::vector<float> state;
    for (Rigidbody* rb : bodies) {
      Vector3 p = rb->position();
      Quaternion q = rb->rotation();
      state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return state;
  };
  const std::vector<float> first = run();
  Restart();
  const std::vector<float> second = run();
  ASSERT_EQ(first.size(), second.size());
  // Exact comparison is the point here, so no tolerance is given. Each box contributes seven
  // values: value 23 is the z position of box 3, as 23 = 3 * 7 + 2.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "value " << i;
}

// Hundreds of objects joining in one step take the world's bulk path into Bullet; they all end
// up in it (each box lands on the ground, none falls through) and the run repeats exactly.
TEST_F(Motion, ManyObjectsAddedInOneStepAllTakePartAndRepeatBitForBit) {
  auto run = [&] {
    // Fifteen tiles to a row and ten rows, laid edge to edge with their tops at y = 0. The integer
    // division picks the row: number 37 is column 7, row 2, at x = 28, z = 8.
    for (int i = 0; i < 150; ++i)
      AddBox(Object("Tile" + std::to_string(i), {4.0f * (i % 15), -0.5f, 4.0f * (i / 15)}), {4, 1, 4});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 150; ++i) {
      Rigidbody& rb =
          DynamicBox("Box" + std::to_string(i), {4.0f * (i % 15), 1.0f + 0.01f * i, 4.0f * (i / 15)});
      rb.transform().SetEulerAngles({3.0f * i, 5.0f * i, 0});
      bodies.push_back(&rb);
    }
    // The first step comes only after all 300 objects exist, so they all join together.
    Steps(120);
    std::vector<float> state;
    for (Rigidbody* rb : bodies) {
      Vector3 p = rb->position();
      // A settled unit cube has its centre at 0.5 when flat and at most 0.87 when balanced on a
      // corner, so 0.4 to 1.0 covers every landed pose. EXPECT is required, as ASSERT cannot be
      // used in a lambda that returns a value.
      EXPECT_GT(p.y, 0.4f) << rb->gameObject().name() << " fell through its tile";
      EXPECT_LT(p.y, 1.0f) << rb->gameObject().name() << " never landed";
      state.insert(state.end(), {p.x, p.y, p.z});
    }
    return state;
  };
  const std::vector<float> first = run();
  Restart();
  EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace kb::testing
