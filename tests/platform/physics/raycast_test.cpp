// Ray casts: the nearest collider within the length, by layer mask and trigger choice.
#include <ostream>

#include "physics_fixture.h"

namespace kb::testing {
namespace {

// Along +z from the origin: a trigger volume (layer 0) from z = 4 to 6, a solid box (layer 8,
// on a kinematic body) from z = 9 to 11, and a two-part body at z = 20 whose front part is on
// layer 10 and back part on layer 11.
class Raycasts : public PhysicsFixture {
 protected:
  void SetUp() override {
    // The base class starts the engine that the objects are created in, so it has to run first.
    PhysicsFixture::SetUp();
    GameObject& volume = Object("Volume", {0, 0, 5});
    AddBox(volume, {2, 2, 2}).SetIsTrigger(true);
    GameObject& wall = Object("Wall", {0, 0, 10});
    wall.SetLayer(8);
    AddBox(wall, {2, 2, 2});
    wall.AddComponent<Rigidbody>().SetIsKinematic(true);
    GameObject& pair = Object("Pair", {0, 0, 20});
    pair.AddComponent<Rigidbody>().SetIsKinematic(true);
    // The position is in world space, so the front part spans z = 19 to 20 and the back part 20 to
    // 21. Neither has a body of its own; both belong to the one on Pair.
    GameObject& front = Object("Front", {0, 0, 19.5f}, &pair);
    front.SetLayer(10);
    AddBox(front, {1, 1, 1});
    GameObject& back = Object("Back", {0, 0, 20.5f}, &pair);
    // A separate layer from the front part lets a mask pick one part of the body, so the filter
    // must go by the collider's object and not by the body's.
    back.SetLayer(11);
    AddBox(back, {1, 1, 1});
  }
};

struct RayCase {
  const char* name;
  Vector3 direction;
  float maxDistance;
  LayerMask mask;
  QueryTriggerInteraction triggers;
  const char* expectedObject;  // nullptr: no hit
  float expectedDistance;
};

void PrintTo(const RayCase& c, std::ostream* os) {
  *os << c.name;
}

class RaycastCases : public Raycasts, public ::testing::WithParamInterface<RayCase> {};

// No step is taken after the scene is built, so the queries have to see the colliders straight
// away.
TEST_P(RaycastCases, HitTheNearestColliderThatQualifies) {
  const RayCase& c = GetParam();
  RaycastHit hit;
  bool found = Physics::Raycast({0, 0, 0}, c.direction, hit, c.maxDistance, c.mask, c.triggers);
  ASSERT_EQ(found, c.expectedObject != nullptr);
  // The overload without a hit result must agree with the one that fills it.
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, c.direction, c.maxDistance, c.mask, c.triggers), found);
  // The hit is only read after a success; the cases that expect nothing end here.
  if (!found) return;
  ASSERT_NE(hit.gameObject(), nullptr);
  EXPECT_EQ(hit.gameObject()->name(), c.expectedObject);
  EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-3);
  // Each ray that hits starts at the origin and runs along +z, so the z of the point equals the
  // distance and the face struck looks back along -z.
  EXPECT_NEAR(hit.point.z, c.expectedDistance, 1e-3);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4);
  EXPECT_EQ(hit.collider->gameObject().name(), c.expectedObject);
}

constexpr float kInf = Physics::Infinity;
constexpr auto kAll = LayerMask::Everything();
constexpr auto kGlobal = QueryTriggerInteraction::UseGlobal;
constexpr auto kIgnore = QueryTriggerInteraction::Ignore;
constexpr auto kCollide = QueryTriggerInteraction::Collide;

// The lengths 8.5 and 9.5 bracket the wall's face at z = 9. Distances are in world units whatever
// the length of the direction: {0, 0, 7} still reports 9, not 9 / 7, and is still cut off at 9.5.
// A zero direction is a miss, not an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastCases,
    ::testing::Values(RayCase{"TriggersCountByDefault", {0, 0, 1}, kInf, kAll, kGlobal, "Volume", 4},
                      RayCase{"TriggersAskedFor", {0, 0, 1}, kInf, kAll, kCollide, "Volume", 4},
                      RayCase{"TriggersIgnored", {0, 0, 1}, kInf, kAll, kIgnore, "Wall", 9},
                      RayCase{"MaskSkipsTheTrigger", {0, 0, 1}, kInf, LayerMask::Of(8), kCollide, "Wall", 9},
                      RayCase{"MaskMatchesNothing", {0, 0, 1}, kInf, LayerMask::Of(3), kCollide, nullptr, 0},
                      RayCase{"TooShort", {0, 0, 1}, 8.5f, kAll, kIgnore, nullptr, 0},
                      RayCase{"JustLongEnough", {0, 0, 1}, 9.5f, kAll, kIgnore, "Wall", 9},
                      RayCase{"DirectionNotNormalised", {0, 0, 7}, 9.5f, kAll, kIgnore, "Wall", 9},
                      RayCase{"ZeroDirection", {0, 0, 0}, kInf, kAll, kCollide, nullptr, 0},
                      RayCase{"FrontPartOfABody", {0, 0, 1}, kInf, LayerMask::Of(10), kIgnore, "Front", 19},
                      RayCase{"BackPartOfABody", {0, 0, 1}, kInf, LayerMask::Of(11), kIgnore, "Back", 20},
                      RayCase{"NothingBehind", {0, 0, -1}, kInf, kAll, kCollide, nullptr, 0}),
    ByName());

TEST_F(Raycasts, NameTheBodyOfTheColliderHitAndSeeNewCollidersAtOnce) {
  RaycastHit hit;
  // The mask lets the ray pass through the front part, so the hit is on Back while the body
  // reported is its parent's.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, kInf, LayerMask::Of(11), kIgnore));
  ASSERT_TRUE(hit.rigidbody);
  EXPECT_EQ(hit.rigidbody->gameObject().name(), "Pair");

  // Spans z = 1.5 to 2.5, in front of the trigger volume at 4. No step runs between adding the box
  // and the query.
  GameObject& late = Object("Late", {0, 0, 2});
  AddBox(late, {1, 1, 1});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject(), &late);
  // The same hit object still held Pair's body from the first query, so this also shows that a new
  // hit clears the old body.
  EXPECT_FALSE(hit.rigidbody);
  // Deactivating must take the collider out of queries at once, which leaves the volume as the
  // nearest again.
  late.SetActive(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "Volume");
}

TEST_F(Raycasts, TheGlobalTriggerChoiceAppliesWhenAskedFor) {
  // With the global choice off, the short overload goes through the volume to the wall. The
  // explicit Collide further down overrides it for that one query.
  Physics::SetQueriesHitTriggers(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "Wall");
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, kInf, kAll, kCollide));
  EXPECT_EQ(hit.gameObject()->name(), "Volume");
}

// A body is found where it stands now: moved by game code since the last step, or knocked away
// by a collision in the step just taken.
struct MovedCase {
  const char* name;
  bool kinematic;
  // Moves the body by the means under test; it may also run engine frames itself.
  void (*move)(Rigidbody& body);
};

void PrintTo(const MovedCase& c, std::ostream* os) {
  *os << c.name;
}

class MovedBodies : public PhysicsFixture, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(MovedBodies, AreHitWhereTheyNowStand) {
  Rigidbody& body = DynamicBox("Moved", {0, 0, 0});
  body.SetUseGravity(false);
  body.SetIsKinematic(GetParam().kinematic);
  // Steps before the move give the physics world an old pose at the origin, which a query could
  // wrongly go on using.
  Steps(2);
  GetParam().move(body);
  Vector3 p = body.transform().position();
  // The ray below starts at p.x + 0.4, so beyond x = 1.1, while the unit box at its old place
  // reached only to 0.5. A query that used the old pose would miss.
  ASSERT_GT(p.x, 0.7f) << "moved clear of where it was";
  RaycastHit hit;
  // Near its leading face: what knocked it may still be just behind.
  ASSERT_TRUE(Physics::Raycast({p.x + 0.4f, 5, p.z}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.gameObject(), &body.gameObject());
  // From y = 5 down to the top face at y = 0.5.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Ways, MovedBodies,
                         ::testing::Values(MovedCase{"TransformSet", false,
                                                     [](Rigidbody& b) {
                                                       b.transform().SetPosition({30, 0, 0});
                                                     }},
                                           MovedCase{"Teleported", false,
                                                     [](Rigidbody& b) {
                                                       b.SetPosition({30, 0, 0});
                                                     }},
                                           MovedCase{"KinematicTransformSet", true,
                                                     [](Rigidbody& b) {
                                                       b.transform().SetPosition({30, 0, 0});
                                                     }},
                                           MovedCase{"KnockedThisStep", false,
                                                     [](Rigidbody& b) {
                                                       // A capture-free lambda cannot reach the fixture's
                                                       // helpers, so the hammer is built by hand and the
                                                       // frames go through the current engine.
                                                       GameObject& hammer = GameObject::Create("Hammer");
                                                       hammer.transform().SetPosition({-1.05f, 0, 0});
                                                       hammer.AddComponent<BoxCollider>();
                                                       auto& rb = hammer.AddComponent<Rigidbody>();
                                                       rb.SetMass(10.0f);
                                                       rb.SetUseGravity(false);
                                                       rb.SetVelocity({80, 0, 0});
                                                       // At 80 m/s the hammer covers 0.8 m in a 0.01 s
                                                       // step. The loop ends as soon as the body has moved
                                                       // far enough, so the query follows directly on the
                                                       // step that knocked it; the limit of three stops it
                                                       // if the blow never lands.
                                                       for (int i = 0; i < 3 && b.position().x < 0.7f; ++i)
                                                         Engine::Current().Frame(Time::fixedDeltaTime());
                                                     }}),
                         ByName());

}  // namespace
}  // namespace kb::testing
