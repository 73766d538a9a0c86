// The direct tests of trigger volumes answer as Bullet's general test does, placement for
// placement: a volume that heard a limb one step sooner or later than before would change play.
// Capsules of every axis and size the characters have, against volumes and boxes turned any way,
// placed all around the edge of touching.
#include "platform/physics/trigger_overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>

namespace kb::physics_detail {
namespace {

// Whether the general test found them touching: a point no further apart than the gap, as the
// contact manifold takes it.
struct TouchProbe final : btDiscreteCollisionDetectorInterface::Result {
  explicit TouchProbe(btScalar g) : gap(g) {}
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar distance) override {
    if (!(distance > gap)) touched = true;
  }
  btScalar gap;
  bool touched = false;
};

struct CapsuleBoxCase {
  const char* name;
  int axis;  // the capsule's
  btScalar radius, cylinder;
  btVector3 boxHalf;
  btScalar gap;
};

void PrintTo(const CapsuleBoxCase& c, std::ostream* os) {
  *os << c.name;
}

btQuaternion RandomTurn(std::mt19937& rng) {
  std::normal_distribution<float> n(0, 1);
  btQuaternion q(n(rng), n(rng), n(rng), n(rng));
  return q.normalized();
}

std::unique_ptr<btCapsuleShape> MakeCapsule(const CapsuleBoxCase& c) {
  if (c.axis == 0) return std::make_unique<btCapsuleShapeX>(c.radius, c.cylinder);
  if (c.axis == 2) return std::make_unique<btCapsuleShapeZ>(c.radius, c.cylinder);
  return std::make_unique<btCapsuleShape>(c.radius, c.cylinder);
}

class CapsuleAgainstBox : public ::testing::TestWithParam<CapsuleBoxCase> {};

TEST_P(CapsuleAgainstBox, AnswersAsTheGeneralTestAllRoundTheEdge) {
  const CapsuleBoxCase& c = GetParam();
  const std::unique_ptr<btCapsuleShape> capsule = MakeCapsule(c);
  btBoxShape box(c.boxHalf);
  box.setMargin(
      std::min(btScalar(0.04), btScalar(0.2) * c.boxHalf[c.boxHalf.minAxis()]));  // as colliders build it
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1, 1);
  const btScalar reach = c.radius + c.cylinder * 0.5f + 0.3f;
  int decided = 0, touching = 0, apart = 0;
  constexpr int kPlacements = 4000;
  for (int i = 0; i < kPlacements; ++i) {
    // A point on the box's surface, the capsule's centre within its own reach of it.
    btVector3 onSurface(unit(rng) * c.boxHalf.x(), unit(rng) * c.boxHalf.y(), unit(rng) * c.boxHalf.z());
    const int face = static_cast<int>(rng() % 3);
    onSurface[face] = (rng() % 2 ? 1 : -1) * c.boxHalf[face];
    const btVector3 offset(unit(rng) * reach, unit(rng) * reach, unit(rng) * reach);
    const btTransform boxAt(RandomTurn(rng), btVector3(unit(rng), unit(rng), unit(rng)) * 20);
    const btTransform capsuleAt(RandomTurn(rng), boxAt(onSurface + offset));
    for (const bool capsuleFirst : {true, false}) {
      const Touch direct = capsuleFirst ? DirectTest(capsule.get(), capsuleAt, &box, boxAt, c.gap)
                                        : DirectTest(&box, boxAt, capsule.get(), capsuleAt, c.gap);
      if (direct == Touch::Unknown) continue;
      TouchProbe general(c.gap);
      if (capsuleFirst)
        GeneralTest(*capsule, capsuleAt, box, boxAt, c.gap, general);
      else
        GeneralTest(box, boxAt, *capsule, capsuleAt, c.gap, general);
      ASSERT_EQ(direct == Touch::Yes, general.touched)
          << "placement " << i << (capsuleFirst ? ", capsule first" : ", box first");
      ++decided;
      (direct == Touch::Yes ? touching : apart) += 1;
    }
  }
  // Nearly every placement is decided directly, and both answers come up often.
  EXPECT_GT(decided, 2 * kPlacements * 95 / 100);
  EXPECT_GT(touching, kPlacements / 10);
  EXPECT_GT(apart, kPlacements / 10);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CapsuleAgainstBox,
    ::testing::Values(CapsuleBoxCase{"ForearmInASightVolume", 1, 0.06f, 0.2f, {3, 3.5f, 4.5f}, 0.02f},
                      CapsuleBoxCase{"LegInASightVolume", 1, 0.09f, 0.74f, {3, 3.5f, 4.5f}, 0.13f},
                      CapsuleBoxCase{"BodyAgainstAKillVolume", 1, 0.42f, 1.16f, {1.5f, 1.5f, 1.5f}, 0.05f},
                      CapsuleBoxCase{
                          "SidewaysCapsuleAgainstAThinBox", 0, 0.1f, 0.5f, {0.05f, 0.5f, 0.05f}, 0.02f},
                      CapsuleBoxCase{"EndOnCapsuleAgainstAFlatBox", 2, 0.2f, 0.1f, {2, 0.1f, 2}, 0.02f}),
    [](const ::testing::TestParamInfo<CapsuleBoxCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kb::physics_detail
