// Contact and trigger begin / end, who hears them, and colliders coming and going.
#include <ostream>

#include "physics_fixture.h"

namespace kb::testing {
namespace {

using Kind = HookRecord::Kind;

// Adds nothing to the fixture; it gives the contact tests a suite name of their own and a base
// that the parameterised suites below build on.
class Contacts : public PhysicsFixture {};

struct RestCase {
  const char* name;
  float startHeight;  // of the box's centre; 0.5 rests on the ground
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// RestCase; a failing case is then printed by its name rather than as raw bytes.
void PrintTo(const RestCase& c, std::ostream* os) {
  *os << c.name;
}

// PhysicsFixture already brings in the GoogleTest base class, so only the parameter interface is
// mixed in; TestWithParam would add a second copy of that base.
class RestingBox : public Contacts, public ::testing::WithParamInterface<RestCase> {};

// Follows one contact through its whole life and checks it from both ends. The exact counts
// matter: a box that bounced, or a contact lost and found again while resting, would raise a
// second enter or an early exit.
TEST_P(RestingBox, BeginsOnceStaysQuietAndEndsOnceWhenLifted) {
  GameObject& ground = Ground();
  ContactRecorder& groundHeard = Record(ground);
  Rigidbody& box = DynamicBox("Box", {0, GetParam().startHeight, 0});
  ContactRecorder& boxHeard = Record(box.gameObject());
  // Long enough for the dropped box to fall its 2 m and settle, and for the placed one to show
  // that rest stays quiet.
  Steps(300);
  // Asserted rather than expected, because the records are indexed below and an empty list would
  // be read out of bounds.
  ASSERT_EQ(boxHeard.Count(Kind::CollisionEnter), 1);
  EXPECT_EQ(boxHeard.Count(Kind::CollisionExit), 0);
  EXPECT_EQ(groundHeard.Count(Kind::CollisionEnter), 1);
  EXPECT_NEAR(box.position().y, 0.5f, 0.02f);

  const HookRecord& enter = boxHeard.records[0];
  EXPECT_EQ(enter.other.Get(), &ground);
  EXPECT_EQ(enter.thisCollider.Get(), box.GetComponent<BoxCollider>());
  ASSERT_FALSE(enter.contacts.empty());
  // The normal depends on the listener: it points towards whoever hears the hook, so the box gets
  // +y here and the ground gets -y for the same contact below.
  EXPECT_GT(enter.contacts[0].normal.y, 0.99f) << "from the ground towards the box";
  EXPECT_NEAR(enter.contacts[0].point.y, 0.0f, 0.05f) << "on the ground's surface";
  EXPECT_EQ(groundHeard.records[0].other.Get(), &box.gameObject());
  EXPECT_EQ(groundHeard.records[0].otherBody.Get(), &box);
  EXPECT_LT(groundHeard.records[0].contacts[0].normal.y, -0.99f);

  // Without gravity or leftover velocity the box hovers at the height it is moved to, so the one
  // exit comes from the lift and no new contact can follow.
  box.SetUseGravity(false);
  box.SetVelocity(Vector3::zero());
  box.SetPosition({0, 3, 0});
  Steps(10);
  EXPECT_EQ(boxHeard.Count(Kind::CollisionExit), 1);
  EXPECT_EQ(groundHeard.Count(Kind::CollisionExit), 1);
  EXPECT_EQ(boxHeard.Count(Kind::CollisionEnter), 1);
}

// At 0.5 the unit box touches the ground from the start; at 2.5 its underside is 2 m up and it
// arrives with speed. Both must give the same counts.
INSTANTIATE_TEST_SUITE_P(Starts, RestingBox,
                         ::testing::Values(RestCase{"PlacedOnTheGround", 0.5f},
                                           RestCase{"DroppedOntoIt", 2.5f}),
                         ByName());

// The ball flies straight through a volume that has no body of its own. The volume spans z from -1
// to 1, so a ball of radius 0.5 overlaps it while its centre is between -1.5 and 1.5.
TEST_F(Contacts, ATriggerReportsEnterAndExitToBothSidesAndStopsNothing) {
  GameObject& volume = Object("Volume", {0, 0, 0});
  BoxCollider& volumeBox = AddBox(volume, {2, 2, 2});
  volumeBox.SetIsTrigger(true);
  ContactRecorder& volumeHeard = Record(volume);
  GameObject& ball = Object("Ball", {0, 0, -4});
  auto& sphere = ball.AddComponent<SphereCollider>();
  auto& rb = ball.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  // Drag would slow the ball, upsetting both the final speed check and the entry time worked out
  // at the end.
  rb.SetDrag(0.0f);
  ContactRecorder& ballHeard = Record(ball);
  rb.SetVelocity({0, 0, 5});
  // Must cover the whole passage: the ball leaves at z = 1.5, which is 5.5 m from its start, or
  // 1.1 s at 5 m/s.
  Steps(200);

  // Checks the total number of records, not just the enters and exits, so a hook of some other
  // kind would fail the test too.
  ASSERT_EQ(volumeHeard.records.size(), 2u);
  EXPECT_EQ(volumeHeard.records[0].kind, Kind::TriggerEnter);
  EXPECT_EQ(volumeHeard.records[1].kind, Kind::TriggerExit);
  EXPECT_EQ(volumeHeard.records[0].otherCollider.Get(), &sphere);
  EXPECT_EQ(volumeHeard.records[0].other.Get(), &ball);
  ASSERT_EQ(ballHeard.records.size(), 2u);
  EXPECT_EQ(ballHeard.records[0].kind, Kind::TriggerEnter);
  EXPECT_EQ(ballHeard.records[1].kind, Kind::TriggerExit);
  EXPECT_EQ(ballHeard.records[0].otherCollider.Get(), &volumeBox);
  EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-5) << "a trigger stops nothing";
  // Entered about when the ball's front reached the volume (z = -1.5 at 5 m/s from -4).
  EXPECT_NEAR(volumeHeard.records[0].step * step(), 0.5f, 0.05f);
}

// A kill volume: a trigger on a kinematic body, switched on around a collider that has no body
// and is already inside it.
TEST_F(Contacts, AKinematicBodysTriggerFindsAStaticColliderAlreadyInside) {
  GameObject& standing = Object("Standing", {0.5f, 0, 0});
  auto& capsule = standing.AddComponent<CapsuleCollider>();
  GameObject& prop = Object("Prop", {0, 0, 0});
  ContactRecorder& propHeard = Record(prop);
  ContactRecorder& standingHeard = Record(standing);
  // Lets the capsule settle in the world before the volume exists, so the overlap cannot be found
  // merely because both sides arrived together.
  Steps(3);
  BoxCollider& volume = AddBox(prop, {3, 3, 3});
  // Switched off while it is turned into a trigger, so the box is not enabled as a solid around
  // the capsule once this setup is complete.
  volume.SetEnabled(false);
  volume.SetIsTrigger(true);
  volume.SetEnabled(true);
  prop.AddComponent<Rigidbody>().SetIsKinematic(true);
  // Setting up the overlap raises nothing by itself; the hooks come out of the step that follows.
  EXPECT_TRUE(propHeard.records.empty());
  // A single step has to be enough, although neither side is a dynamic body and neither one moves.
  Steps(1);
  ASSERT_EQ(propHeard.Count(Kind::TriggerEnter), 1);
  EXPECT_EQ(propHeard.records[0].otherCollider.Get(), &capsule);
  ASSERT_EQ(standingHeard.Count(Kind::TriggerEnter), 1);
  EXPECT_EQ(standingHeard.records[0].otherCollider.Get(), &volume);
  Steps(20);
  EXPECT_EQ(propHeard.records.size(), 1u) << "a resting overlap raises nothing more";
}

// A character's sight volume on its root holds its own limbs (kinematic bodies below it): the
// volume hears a body that comes in from outside its hierarchy, never its own parts, and a body
// deep inside it is heard once, however long it stays, and once more when it leaves.
TEST_F(Contacts, ATriggerHearsBodiesFromOutsideItsHierarchyNotItsOwnParts) {
  // The sight box reaches 3 m each way from the origin, so the limb at x = 0.5 and the visitor at
  // x = -0.5 are equally deep inside. Only their place in the hierarchy tells them apart.
  GameObject& character = Object("Character", {0, 0, 0});
  BoxCollider& sight = AddBox(character, {6, 6, 6});
  sight.SetIsTrigger(true);
  ContactRecorder& heard = Record(character);
  GameObject& limb = Object("Limb", {0.5f, 0, 0}, &character);
  limb.AddComponent<CapsuleCollider>();
  limb.AddComponent<Rigidbody>().SetIsKinematic(true);
  GameObject& visitor = Object("Visitor", {-0.5f, 0, 0});
  visitor.AddComponent<CapsuleCollider>();
  auto& visitorBody = visitor.AddComponent<Rigidbody>();
  visitorBody.SetIsKinematic(true);
  Steps(30);
  // Covers both rules at once: a limb that was heard, or a visitor reported again during the 30
  // steps, would raise the count above one.
  ASSERT_EQ(heard.records.size(), 1u) << "only the visitor, once";
  EXPECT_EQ(heard.records[0].kind, Kind::TriggerEnter);
  EXPECT_EQ(heard.records[0].other.Get(), &visitor);
  // Ten metres out is well beyond the 3 m reach of the sight box, so the overlap has to end.
  visitorBody.MovePosition({-10, 0, 0});
  Steps(2);
  ASSERT_EQ(heard.records.size(), 2u);
  EXPECT_EQ(heard.records[1].kind, Kind::TriggerExit);
  EXPECT_EQ(heard.records[1].other.Get(), &visitor);
}

// Destroys the other side of its first collision at once, from inside the hook.
class DestroyOnContact final : public Component {
  KB_COMPONENT(DestroyOnContact)

 protected:
  // Runs while the contact is still being reported, so the other object disappears in the middle
  // of the delivery of hooks.
  void OnCollisionEnter(const Collision& c) override {
    if (GameObject* other = c.gameObject.Get()) Object::DestroyImmediate(other);
  }
};
KB_REGISTER(DestroyOnContact, s) {}

// Chooses when the box dies: when true, the ground's own hook destroys it at first touch; when
// false, the test asks for its destruction after five steps of resting contact.
struct DestroyCase {
  const char* name;
  bool immediateFromHook;
};

void PrintTo(const DestroyCase& c, std::ostream* os) {
  *os << c.name;
}

class DestroyedOtherSide : public Contacts, public ::testing::WithParamInterface<DestroyCase> {};

// The ground must still hear one exit although the box no longer exists, and the references in it
// must report a destroyed object.
TEST_P(DestroyedOtherSide, EndsTheContactWithARefThatSaysDestroyed) {
  GameObject& ground = Ground();
  ContactRecorder& groundHeard = Record(ground);
  if (GetParam().immediateFromHook) ground.AddComponent<DestroyOnContact>();
  Rigidbody& box = DynamicBox("Box", {0, 0.5f, 0});
  // The recorder itself is not read; it gives the box a listener of its own, which dies together
  // with the box.
  Record(box.gameObject());
  Steps(5);
  if (!GetParam().immediateFromHook) Object::Destroy(box.gameObject());
  Steps(5);
  ASSERT_EQ(groundHeard.Count(Kind::CollisionEnter), 1);
  ASSERT_EQ(groundHeard.Count(Kind::CollisionExit), 1);
  const HookRecord& exit = groundHeard.records.back();
  EXPECT_TRUE(exit.other.IsDestroyed());
  EXPECT_TRUE(exit.otherCollider.IsDestroyed());
  EXPECT_TRUE(exit.otherBody.IsDestroyed());
  // The ground has a collider but no Rigidbody, so once the box has gone no body is counted.
  EXPECT_EQ(world().bodyCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, DestroyedOtherSide,
                         ::testing::Values(DestroyCase{"AtTheEndOfTheFrame", false},
                                           DestroyCase{"AtOnceInsideTheHook", true}),
                         ByName());

// Checks the layer rule from both sources, first the settings and then a call during play, with a
// box on an allowed layer as the control.
TEST_F(Contacts, TheCollisionMatrixOfTheSettingsKeepsLayersApart) {
  RestartWithSettings(R"({"fixedTimestep": 0.01, "disabledCollisions": [[8, 9]]})");
  Ground(8);
  // The boxes stand 6 m apart, so neither can hold up or push the other.
  Rigidbody& apart = DynamicBox("Apart", {-3, 0.5f, 0});
  apart.gameObject().SetLayer(9);
  ContactRecorder& apartHeard = Record(apart.gameObject());
  Rigidbody& resting = DynamicBox("Resting", {3, 0.5f, 0});
  ContactRecorder& restingHeard = Record(resting.gameObject());
  // At the 0.01 s step set above this is one second. With gravity of 9.81 m/s² a free fall covers
  // about 4.9 m, taking the box from 0.5 to about -4.4, past the bound of -3.
  Steps(100);
  EXPECT_LT(apart.position().y, -3.0f);
  EXPECT_TRUE(apartHeard.records.empty());
  EXPECT_NEAR(resting.position().y, 0.5f, 0.02f);
  EXPECT_EQ(restingHeard.Count(Kind::CollisionEnter), 1);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));

  // At run time too: the resting box drops through once its layer is excluded.
  Physics::IgnoreLayerCollision(0, 8);
  Steps(100);
  EXPECT_LT(resting.position().y, -3.0f);
  // Excluding the layers ends a contact that already exists, and the listener hears that as an
  // ordinary exit.
  EXPECT_EQ(restingHeard.Count(Kind::CollisionExit), 1);
}

// The box first rests on the ground with its original layer, so the later change has to undo a
// contact in progress, not just prevent a new one.
TEST_F(Contacts, ALayerChangedAtRunTimeTakesEffect) {
  RestartWithSettings(R"({"disabledCollisions": [[8, 9]]})");
  Ground(8);
  Rigidbody& box = DynamicBox("Box", {0, 0.5f, 0});
  Steps(20);
  EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
  box.gameObject().SetLayer(9);
  Steps(100);
  EXPECT_LT(box.position().y, -3.0f);
}

// The parent has the body but no collider, and the child has the collider but no body. Positions
// are given in world space, so the foot hangs 1 m below the body and must keep that distance.
TEST_F(Contacts, AColliderOnAChildJoinsItsParentsBody) {
  GameObject& ground = Ground();
  ContactRecorder& groundHeard = Record(ground);
  GameObject& body = Object("Body", {0, 3, 0});
  GameObject& foot = Object("Foot", {0, 2, 0}, &body);
  BoxCollider& footBox = AddBox(foot, Vector3::one());
  EXPECT_EQ(footBox.attachedRigidbody(), nullptr);
  auto& rb = body.AddComponent<Rigidbody>();  // added after the collider, as a weapon gets one
  ContactRecorder& bodyHeard = Record(body);
  ContactRecorder& footHeard = Record(foot);
  // The foot falls from 2 to 0.5, where its unit box touches the ground, and the body comes down
  // with it from 3 to 1.5.
  Steps(300);

  EXPECT_EQ(footBox.attachedRigidbody(), &rb);
  EXPECT_EQ(world().bodyCount(), 1);
  EXPECT_NEAR(foot.transform().position().y, 0.5f, 0.02f) << "the child's box carries the body";
  EXPECT_NEAR(body.transform().position().y, 1.5f, 0.02f);
  // The object with the body and the child with the collider each hear the enter once;
  // thisCollider tells the body which of its shapes was hit.
  ASSERT_EQ(bodyHeard.Count(Kind::CollisionEnter), 1);
  EXPECT_EQ(bodyHeard.records[0].thisCollider.Get(), &footBox);
  EXPECT_EQ(bodyHeard.records[0].other.Get(), &ground);
  EXPECT_EQ(footHeard.Count(Kind::CollisionEnter), 1);
  ASSERT_EQ(groundHeard.Count(Kind::CollisionEnter), 1);
  EXPECT_EQ(groundHeard.records[0].other.Get(), &body) << "the other object is the body's";
  EXPECT_EQ(groundHeard.records[0].otherCollider.Get(), &footBox);

  // Without the body the collider stands alone again.
  Object::Destroy(rb);
  // Destroy takes effect at the end of the frame, so the collider is looked at only after a step.
  Steps(1);
  EXPECT_EQ(footBox.attachedRigidbody(), nullptr);
  EXPECT_EQ(world().bodyCount(), 0);
}

// A collider standing alone that is put under a body in play becomes that body's, and standing
// alone again once it is taken out: the move that re-parenting makes is where the change is seen.
TEST_F(Contacts, AColliderPutUnderABodyJoinsItAndLeavesWhenTakenOut) {
  Ground();
  GameObject& body = Object("Body", {0, 3, 0});
  auto& rb = body.AddComponent<Rigidbody>();
  GameObject& foot = Object("Foot", {0, 2, 0});
  BoxCollider& footBox = AddBox(foot, Vector3::one());
  // Lets the collider enter the world on its own first, so the later change of parent acts on a
  // shape already in play.
  Steps(1);
  EXPECT_EQ(footBox.attachedRigidbody(), nullptr);

  // Re-parenting keeps the world position, leaving the foot 1 m below the body; that is why they
  // come to rest at 0.5 and 1.5.
  foot.transform().SetParent(&body.transform());
  Steps(300);
  EXPECT_EQ(footBox.attachedRigidbody(), &rb);
  EXPECT_NEAR(foot.transform().position().y, 0.5f, 0.02f) << "the body rests on its new box";
  EXPECT_NEAR(body.transform().position().y, 1.5f, 0.02f);

  foot.transform().SetParent(nullptr);
  Steps(60);
  EXPECT_EQ(footBox.attachedRigidbody(), nullptr);
  // The tolerance is much tighter than for the resting checks, because a collider without a body
  // should not move at all.
  EXPECT_NEAR(foot.transform().position().y, 0.5f, 1e-4f) << "the box stays where it was left";
  EXPECT_LT(body.transform().position().y, 0.0f) << "the body, without a box, falls through the ground";
}

// A body inside a body: its colliders (a solid and a trigger) are its own; when it goes, they
// join the body above; and a collider taken out meanwhile leaves neither body's list wrong.
TEST_F(Contacts, ARemovedBodysCollidersJoinTheBodyAbove) {
  // There is no ground here: everything falls freely, and only the ownership of the colliders is
  // checked.
  GameObject& outer = Object("Outer", {0, 3, 0});
  Rigidbody& outerBody = outer.AddComponent<Rigidbody>();
  GameObject& inner = Object("Inner", {0, 3, 0}, &outer);
  Rigidbody& innerBody = inner.AddComponent<Rigidbody>();
  BoxCollider& solid = AddBox(inner, Vector3::one());
  GameObject& sensor = Object("Sensor", {0, 3, 0}, &inner);
  BoxCollider& trigger = AddBox(sensor, {2, 2, 2});
  trigger.SetIsTrigger(true);
  GameObject& spare = Object("Spare", {0, 4, 0}, &inner);
  BoxCollider& extra = AddBox(spare, Vector3::one());
  Steps(1);
  // With a body on both levels, a collider belongs to the nearest one at or above its own object.
  EXPECT_EQ(solid.attachedRigidbody(), &innerBody);
  EXPECT_EQ(trigger.attachedRigidbody(), &innerBody);
  EXPECT_EQ(extra.attachedRigidbody(), &innerBody);
  // The spare collider goes before its body does. If the inner body still listed it, the handover
  // below would pass a destroyed collider to the outer body.
  Object::DestroyImmediate(spare);
  // Destroys only the Rigidbody component; the inner object and its colliders live on and need a
  // new owner.
  Object::DestroyImmediate(innerBody);
  Steps(1);
  EXPECT_EQ(solid.attachedRigidbody(), &outerBody);
  EXPECT_EQ(trigger.attachedRigidbody(), &outerBody);
  EXPECT_EQ(world().bodyCount(), 1);
  Object::DestroyImmediate(outerBody);
  Steps(1);
  EXPECT_EQ(solid.attachedRigidbody(), nullptr);
  EXPECT_EQ(trigger.attachedRigidbody(), nullptr);
}

// Each row names one way for the ground to stop being solid. The lambdas capture nothing, so they
// convert to a plain function pointer.
struct LeaveCase {
  const char* name;
  void (*takeAway)(GameObject& ground);
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
  *os << c.name;
}

class LeavingTheWorld : public Contacts, public ::testing::WithParamInterface<LeaveCase> {};

// However the ground is lost, the resting box must start to fall and hear exactly one exit, even
// if the collider it rested on has been destroyed.
TEST_P(LeavingTheWorld, DropsWhatRestedOnIt) {
  GameObject& ground = Ground();
  Rigidbody& box = DynamicBox("Box", {0, 0.5f, 0});
  ContactRecorder& boxHeard = Record(box.gameObject());
  Steps(20);
  GetParam().takeAway(ground);
  Steps(60);
  EXPECT_LT(box.position().y, -1.0f);
  EXPECT_EQ(boxHeard.Count(Kind::CollisionExit), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTheWorld,
    ::testing::Values(LeaveCase{"ColliderDisabled",
                                [](GameObject& g) { g.GetComponent<BoxCollider>()->SetEnabled(false); }},
                      LeaveCase{"ObjectDeactivated", [](GameObject& g) { g.SetActive(false); }},
                      LeaveCase{"ColliderDestroyed",
                                [](GameObject& g) { Object::Destroy(g.GetComponent<BoxCollider>()); }},
                      LeaveCase{"TurnedIntoATrigger",
                                [](GameObject& g) { g.GetComponent<BoxCollider>()->SetIsTrigger(true); }}),
    ByName());

// A scale set in play, on the collider's own object or above it, reaches its shape at the next
// step, and so does the scale set back.
struct RescaleCase {
  const char* name;
  bool onParent;
};

void PrintTo(const RescaleCase& c, std::ostream* os) {
  *os << c.name;
}

class Rescaled : public PhysicsFixture, public ::testing::WithParamInterface<RescaleCase> {};

// Measures the shape through a raycast rather than reading the collider's values, so it sees the
// size the physics world really uses.
TEST_P(Rescaled, TheShapeFollowsAScaleSetInPlay) {
  GameObject& holder = Object("Holder", {0, 0, 0});
  GameObject& block = Object("Block", {0, 0, 0}, &holder);
  AddBox(block, Vector3::one());
  Transform& scaled = GetParam().onParent ? holder.transform() : block.transform();
  // The ray starts at y = 10 and points down, so 10 minus the hit distance is the height of the
  // top face: a distance of 9.5 gives 0.5. A miss gives -1, which matches none of the expected
  // heights.
  const auto topBelowTheRay = [] {
    RaycastHit hit;
    return Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit) ? 10 - hit.distance : -1.0f;
  };
  Steps(1);
  EXPECT_NEAR(topBelowTheRay(), 0.5f, 1e-4f);
  scaled.SetLocalScale({2, 2, 2});
  Steps(1);
  EXPECT_NEAR(topBelowTheRay(), 1.0f, 1e-4f);
  // Going back to 1 shows that the shape is worked out from its authored size each time: 0.5, then
  // 1, then 0.5 again, with no scale left over from the step before.
  scaled.SetLocalScale({1, 1, 1});
  Steps(1);
  EXPECT_NEAR(topBelowTheRay(), 0.5f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Where, Rescaled,
                         ::testing::Values(RescaleCase{"OnItsObject", false},
                                           RescaleCase{"OnItsParent", true}),
                         ByName());

struct ShapeCase {
  const char* name;
  void (*build)(GameObject& go);
  // Depends on where the shape sits relative to the origin, so it can be zero or negative.
  float restingHeight;  // of the object's origin
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class ShapesAtScale : public Contacts, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapesAtScale, RestOnTheGroundAtTheirScaledSize) {
  Ground();
  // Starts 0.2 above the expected height, so the shape has to land there; one of the wrong size
  // would stop at another height.
  GameObject& go = Object("Shape", {0, GetParam().restingHeight + 0.2f, 0});
  GetParam().build(go);
  auto& rb = go.AddComponent<Rigidbody>();
  Steps(300);
  EXPECT_NEAR(rb.position().y, GetParam().restingHeight, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapesAtScale,
    ::testing::Values(ShapeCase{"TallBox",
                                [](GameObject& g) {
                                  // A unit box at twice the height has a half height of 1, so its
                                  // origin rests at 1.
                                  g.transform().SetLocalScale({1, 2, 1});
                                  g.AddComponent<BoxCollider>();
                                },
                                1.0f},
                      ShapeCase{"FlatBoxWithCentre",
                                [](GameObject& g) {
                                  // The scale applies to the centre as well: 1 becomes 0.5 above
                                  // the origin, and the half height is 0.25. The underside is thus
                                  // 0.25 above the origin, which rests at -0.25.
                                  g.transform().SetLocalScale({3, 0.5f, 3});
                                  g.AddComponent<BoxCollider>().SetCenter({0, 1, 0});
                                },
                                -0.25f},
                      ShapeCase{"Sphere",
                                [](GameObject& g) {
                                  // The default radius of 0.5 doubles to 1.
                                  g.transform().SetLocalScale({2, 2, 2});
                                  g.AddComponent<SphereCollider>();
                                },
                                1.0f},
                      ShapeCase{"LyingCapsule",
                                [](GameObject& g) {
                                  auto& c = g.AddComponent<CapsuleCollider>();
                                  // Lays the capsule along the x axis, so it rests at its radius
                                  // of 0.3 whatever its length.
                                  c.SetDirection(0);
                                  c.SetRadius(0.3f);
                                },
                                0.3f},
                      ShapeCase{"DefaultHull",
                                [](GameObject& g) { g.AddComponent<MeshCollider>().SetConvex(true); }, 0.5f},
                      ShapeCase{"AuthoredHull",
                                [](GameObject& g) {
                                  auto& m = g.AddComponent<MeshCollider>();
                                  m.SetConvex(true);
                                  // The corners of a box 2 m wide and deep and 0.6 high, with its
                                  // underside at y = 0, so the origin itself comes to rest on the
                                  // ground.
                                  m.SetVertices({{-1, 0, -1},
                                                 {1, 0, -1},
                                                 {-1, 0, 1},
                                                 {1, 0, 1},
                                                 {-1, 0.6f, -1},
                                                 {1, 0.6f, -1},
                                                 {-1, 0.6f, 1},
                                                 {1, 0.6f, 1}});
                                },
                                0.0f}),
    ByName());

}  // namespace
}  // namespace kb::testing
