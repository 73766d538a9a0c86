// Trigger volumes and the boxes and spheres that come near them: the volume hears what touches
// it, turned any way, and nothing that is merely inside its bounding box.
#include <ostream>

#include "physics_fixture.h"

namespace kb::testing {
namespace {

using Kind = HookRecord::Kind;

struct NearCase {
  const char* name;
  Quaternion volumeTurn;  // of the 2 x 2 x 2 volume at the origin
  bool sphere;            // a sphere of radius 0.5, or else a unit box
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
  if (c.sphere)
    visitor.AddComponent<SphereCollider>().SetRadius(0.5f);
  else
    AddBox(visitor, {1, 1, 1});
  visitor.AddComponent<Rigidbody>().SetIsKinematic(true);
  Steps(3);
  EXPECT_EQ(heard.Count(Kind::TriggerEnter), c.touches ? 1 : 0);
}

// The distances come from projecting both shapes' corners on every axis that can part two boxes.
INSTANTIATE_TEST_SUITE_P(
    Placements, TriggerShapes,
    ::testing::Values(
        NearCase{"ABoxDeepInside", kStraight, false, kStraight, {0.2f, 0, 0}, true},
        NearCase{"ABoxATenthPastAFace", kStraight, false, kStraight, {1.6f, 0, 0}, false},
        // The volume turned: the box lies inside its bounds but 0.13 off its slanted face.
        NearCase{"ABoxOffATurnedFace", kAboutY, false, kStraight, {1.3f, 0, 1.3f}, false},
        NearCase{"ABoxCuttingATurnedFace", kAboutY, false, kStraight, {1.1f, 0, 1.1f}, true},
        // Crossed edges, the bounds overlapping: every face says overlap; the edges are 0.17
        // apart, or 0.14 into each other.
        NearCase{"CrossedEdgesApart", kTiltedOneWay, false, kTiltedOtherWay, {0, 0.8f, 2.2f}, false},
        NearCase{"CrossedEdgesCutting", kTiltedOneWay, false, kTiltedOtherWay, {0, 0.7f, 1.9f}, true},
        NearCase{"ASphereOffACorner", kStraight, true, kStraight, {1.4f, 1.4f, 0}, false},
        NearCase{"ASphereOverACorner", kStraight, true, kStraight, {1.3f, 1.3f, 0}, true},
        NearCase{"ASphereInsideATurnedCorner", kAboutY, true, kStraight, {1.3f, 0, 0}, true},
        NearCase{"ASpherePastATurnedCorner", kAboutY, true, kStraight, {2.0f, 0, 0}, false}),
    ByName());

}  // namespace
}  // namespace kb::testing
