// Trigger volumes and the boxes, spheres and capsules that come near them: the volume hears what touches
// it, turned any way, and nothing that is merely inside its bounding box.
#include <cmath>
#include <ostream>

#include "physics_fixture.h"

namespace kb::testing {
namespace {

using Kind = HookRecord::Kind;

struct NearCase {
  const char* name;
  Quaternion volumeTurn;  // of the 2 x 2 x 2 volume at the origin
  enum Visitor {
    Box,
    Sphere,
    Capsule
  } visitor;  // a unit box, a sphere of radius 0.5, or an
              // upright capsule of radius 0.25, 1.5 long
  Quaternion visitorTurn;
  Vector3 visitorAt;
  bool touches;
};

void PrintTo(const NearCase& c, std::ostream* os) {
  *os << c.name;
}

const Quaternion kStraight = Quaternion::identity();
const Quaternion kAboutY = Quaternion::Euler(0, 45, 0);
const Quaternion kTiltedOneWay = Quaternion::Euler(45, 45, 0);
const Quaternion kTiltedOtherWay = Quaternion::Euler(0, 45, 45);

class TriggerShapes : public PhysicsFixture, public ::testing::WithParamInterface<NearCase> {};

TEST_P(TriggerShapes, AVolumeHearsWhatTouchesItAndNothingElse) {
  const NearCase& c = GetParam();
  GameObject& volume = Object("Volume", {0, 0, 0});
  volume.transform().SetRotation(c.volumeTurn);
  AddBox(volume, {2, 2, 2}).SetIsTrigger(true);
  ContactRecorder& heard = Record(volume);
  GameObject& visitor = Object("Visitor", c.visitorAt);
  visitor.transform().SetRotation(c.visitorTurn);
  if (c.visitor == NearCase::Sphere) {
    visitor.AddComponent<SphereCollider>().SetRadius(0.5f);
  } else if (c.visitor == NearCase::Capsule) {
    auto& capsule = visitor.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.25f);
    capsule.SetHeight(1.5f);
  } else {
    AddBox(visitor, {1, 1, 1});
  }
  visitor.AddComponent<Rigidbody>().SetIsKinematic(true);
  Steps(3);
  EXPECT_EQ(heard.Count(Kind::TriggerEnter), c.touches ? 1 : 0);
}

// The distances come from projecting both shapes' corners on every axis that can part two boxes.
INSTANTIATE_TEST_SUITE_P(
    Placements, TriggerShapes,
    ::testing::Values(
        NearCase{"ABoxDeepInside", kStraight, NearCase::Box, kStraight, {0.2f, 0, 0}, true},
        NearCase{"ABoxATenthPastAFace", kStraight, NearCase::Box, kStraight, {1.6f, 0, 0}, false},
        // The volume turned: the box lies inside its bounds but 0.13 off its slanted face.
        NearCase{"ABoxOffATurnedFace", kAboutY, NearCase::Box, kStraight, {1.3f, 0, 1.3f}, false},
        NearCase{"ABoxCuttingATurnedFace", kAboutY, NearCase::Box, kStraight, {1.1f, 0, 1.1f}, true},
        // Crossed edges, the bounds overlapping: every face says overlap; the edges are 0.17
        // apart, or 0.14 into each other.
        NearCase{"CrossedEdgesApart", kTiltedOneWay, NearCase::Box, kTiltedOtherWay, {0, 0.8f, 2.2f}, false},
        NearCase{"CrossedEdgesCutting", kTiltedOneWay, NearCase::Box, kTiltedOtherWay, {0, 0.7f, 1.9f}, true},
        NearCase{"ASphereOffACorner", kStraight, NearCase::Sphere, kStraight, {1.4f, 1.4f, 0}, false},
        NearCase{"ASphereOverACorner", kStraight, NearCase::Sphere, kStraight, {1.3f, 1.3f, 0}, true},
        NearCase{"ASphereInsideATurnedCorner", kAboutY, NearCase::Sphere, kStraight, {1.3f, 0, 0}, true},
        NearCase{"ASpherePastATurnedCorner", kAboutY, NearCase::Sphere, kStraight, {2.0f, 0, 0}, false},
        // The capsule's lower end 0.15 above the top face, or 0.05 into it.
        NearCase{"ACapsuleEndAboveAFace", kStraight, NearCase::Capsule, kStraight, {0, 1.9f, 0}, false},
        NearCase{"ACapsuleEndIntoAFace", kStraight, NearCase::Capsule, kStraight, {0, 1.7f, 0}, true},
        // Beside the turned volume's upright edge: 0.011 off its sharp edge, within the contact
        // threshold; but its edges are rounded by its margin (0.04), which leaves them 0.03 apart.
        NearCase{"ACapsuleByARoundedEdge", kAboutY, NearCase::Capsule, kStraight, {1.675f, 0, 0}, false},
        NearCase{"ACapsuleAgainstATurnedEdge", kAboutY, NearCase::Capsule, kStraight, {1.6f, 0, 0}, true},
        // Lying across the top face: its middle 0.1 into it.
        NearCase{"ACapsuleLyingAcrossAFace",
                 kStraight,
                 NearCase::Capsule,
                 Quaternion::Euler(0, 0, 90),
                 {0, 1.15f, 0},
                 true}),
    ByName());

// A pair is tested again only when something about it changed: moving either side alone, one
// small step at a time, must still be heard as it crosses, going in and coming out. The sphere
// comes at the volume's corner along the diagonal, where their bounds meet well before they
// touch, so the pair is tested several times before it touches and after it parts.
struct CrossingCase {
  const char* name;
  bool volumeMoves;  // else the visitor moves and the volume stays
};

void PrintTo(const CrossingCase& c, std::ostream* os) {
  *os << c.name;
}

class TriggerCrossing : public PhysicsFixture, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(TriggerCrossing, EitherSideMovingAloneIsHeardAtTheCorner) {
  GameObject& volume = Object("Volume", {0, 0, 0});
  AddBox(volume, {2, 2, 2}).SetIsTrigger(true);
  ContactRecorder& heard = Record(volume);
  GameObject& visitor = Object("Visitor", {2.2f, 2.2f, 0});
  visitor.AddComponent<SphereCollider>().SetRadius(0.5f);
  visitor.AddComponent<Rigidbody>().SetIsKinematic(true);
  Transform& moved = GetParam().volumeMoves ? volume.transform() : visitor.transform();
  // 0.02 a step along the diagonal, towards the other side.
  const Vector3 step = Vector3(1, 1, 0) * (GetParam().volumeMoves ? 0.0141f : -0.0141f);
  const auto gap = [&] {
    return (visitor.transform().position() - volume.transform().position() - Vector3(1, 1, 0)).magnitude() -
           0.5f;
  };
  Steps(2);
  // Each move is followed by two steps, the second with nothing moved, as between two frames.
  for (int i = 0; i < 100 && heard.Count(Kind::TriggerEnter) == 0; ++i) {
    moved.SetPosition(moved.position() + step);
    Steps(2);
    if (heard.Count(Kind::TriggerEnter) == 0) {
      EXPECT_GT(gap(), -0.05f) << "step " << i << ": inside, not heard";
    }
  }
  ASSERT_EQ(heard.Count(Kind::TriggerEnter), 1);
  EXPECT_LT(gap(), 0.05f) << "heard while still apart";
  for (int i = 0; i < 100 && heard.Count(Kind::TriggerExit) == 0; ++i) {
    moved.SetPosition(moved.position() - step);
    Steps(2);
    if (heard.Count(Kind::TriggerExit) == 0) {
      EXPECT_LT(gap(), 0.05f) << "step " << i << ": apart, still inside";
    }
  }
  EXPECT_EQ(heard.Count(Kind::TriggerExit), 1);
  EXPECT_GT(gap(), -0.05f) << "left while still inside";
}

INSTANTIATE_TEST_SUITE_P(Sides, TriggerCrossing,
                         ::testing::Values(CrossingCase{"TheVisitorMoves", false},
                                           CrossingCase{"TheVolumeMoves", true}),
                         ByName());

}  // namespace
}  // namespace kb::testing
