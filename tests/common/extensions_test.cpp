// The shared helpers: layer test, viewport test, random picks and the shuffle.
#include "common/Extensions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "game/GameManager.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

using AddOns::Extensions;

// The layer number is taken modulo 32 before the bit is tested: layer 32 looks at bit 0, and layer
// 42 at bit 10 (42 - 32), so both are found in masks that hold those bits.
TEST(ExtensionsContains, TestsTheLayersBitWithTheShiftWrappingAt32) {
  struct Case {
    uint32_t mask;
    int layer;
    bool contained;
  };
  for (const Case c :
       {Case{1u, 0, true}, Case{1u << 31, 31, true}, Case{1u, 32, true}, Case{1u, 1, false},
        Case{1u << 10, 10, true}, Case{1u << 10, 42, true}, Case{(1u << 6) | (1u << 9), 9, true},
        Case{(1u << 6) | (1u << 9), 7, false}, Case{0u, 0, false}, Case{0xFFFFFFFFu, 17, true}})
    EXPECT_EQ(Extensions::Contains(LayerMask(c.mask), c.layer), c.contained) << c.mask << " / " << c.layer;
}

// A camera at the origin looking along +z, and the session that hands it out.
class CameraViewTest : public ::testing::Test {
 protected:
  // The order matters: the tagged camera must exist before the frame in which the GameManager
  // looks for it. If the camera was not taken, the fatal check here keeps the test body from
  // running.
  void SetUp() override {
    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    camera = &cameraObject.AddComponent<Camera>();
    GameObject::Create("GameManager").AddComponent<GameManager>();
    game.StepFrames(1);  // the session takes the main camera on its first frame
    ASSERT_EQ(GameManager::MainCamera(), camera);
  }
  // A point at depth 10 whose viewport coordinate on `axis` is exactly `target`, if the float
  // grid has one near the analytic place.
  std::optional<Vector3> PointAt(int axis, float target) {
    // Half the height visible at depth 10, from half the vertical field of view; a 60 degree view
    // would give 10 × tan 30° ≈ 5.77. The width follows from the aspect ratio.
    const float halfHeight = 10.0f * std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float half = axis == 0 ? halfHeight * camera->aspect() : halfHeight;
    Vector3 p{0, 0, 10};
    float& coordinate = axis == 0 ? p.x : p.y;
    // Viewport coordinates run from 0 to 1 with 0.5 in the middle, so target 0 lands at -half and
    // target 1 at +half.
    coordinate = (target - 0.5f) * 2.0f * half;
    const float start = coordinate;
    // Rounding can leave the computed place slightly off the target, so the search moves one
    // representable float at a time towards it. This relies on the viewport coordinate growing
    // with the world coordinate. It gives up after 20000 steps or once it has drifted more than
    // 0.01.
    for (int step = 0; step < 20000; ++step) {
      const float v = camera->WorldToViewportPoint(p)[axis];
      if (v == target) return p;
      // The 1e9 arguments only tell nextafter which way to go; the coordinate moves by a single
      // float step.
      coordinate = v < target ? std::nextafter(coordinate, 1e9f) : std::nextafter(coordinate, -1e9f);
      if (std::abs(coordinate - start) > 0.01f) break;
    }
    return std::nullopt;
  }
  HeadlessGame game;
  Camera* camera = nullptr;
};

// On both axes the view is the half-open range from 0 up to but excluding 1. Points exactly on 0
// and 1 are needed, as a nearby point would pass with either kind of comparison.
TEST_F(CameraViewTest, InsideIsInFrontAndFromTheLeftAndBottomEdgesUpToButNotIncludingTheRightAndTop) {
  EXPECT_TRUE(Extensions::InCameraView(Vector3{0, 0, 10}));
  EXPECT_FALSE(Extensions::InCameraView(Vector3{100, 0, 10}));
  EXPECT_FALSE(Extensions::InCameraView(Vector3{0, -100, 10}));
  for (int axis : {0, 1}) {
    const std::optional<Vector3> low = PointAt(axis, 0.0f), high = PointAt(axis, 1.0f);
    // Without an exact float on an edge the test fails here, before an empty optional is
    // dereferenced.
    ASSERT_TRUE(low && high) << "no point exactly on the edges of axis " << axis;
    EXPECT_TRUE(Extensions::InCameraView(*low)) << axis;
    EXPECT_FALSE(Extensions::InCameraView(*high)) << axis;
  }
}

// The point projects inside the 0 to 1 range although it lies behind the camera. The four checks
// establish that first, so a false answer can come from depth alone.
TEST_F(CameraViewTest, APointBehindTheCameraIsNeverInView) {
  const Vector3 behind{0, 0, -10};
  const Vector3 v = camera->WorldToViewportPoint(behind);
  ASSERT_GE(v.x, 0.0f);
  ASSERT_LT(v.x, 1.0f);
  ASSERT_GE(v.y, 0.0f);
  ASSERT_LT(v.y, 1.0f);
  EXPECT_FALSE(Extensions::InCameraView(behind));
  // The transform overload must agree with the point overload, and must follow the object when it
  // moves.
  GameObject& marker = GameObject::Create("Behind");
  marker.transform().SetPosition(behind);
  EXPECT_FALSE(Extensions::InCameraView(marker.transform()));
  marker.transform().SetPosition({0, 0, 10});
  EXPECT_TRUE(Extensions::InCameraView(marker.transform()));
}

// No GameManager is created here, so there is no session camera; the answer must be false even for
// a point straight ahead.
TEST(ExtensionsCameraView, WithoutASessionCameraNothingIsInView) {
  HeadlessGame game;
  EXPECT_FALSE(Extensions::InCameraView(Vector3{0, 0, 10}));
}

// Six orders share 60000 rounds, so about 10000 are expected for each, within 500. A shuffle that
// swapped every slot with any slot would have 27 equally likely paths, which cannot split evenly
// over six orders: some would get about 8889 and others 11111, both outside the tolerance.
TEST(ExtensionsShuffle, EveryOrderOfThreeIsEquallyLikely) {
  HeadlessGame game;
  Random::Seed(12345);
  constexpr int kRounds = 60000;
  std::map<std::array<int, 3>, int> seen;
  for (int i = 0; i < kRounds; ++i) {
    std::array<int, 3> a{0, 1, 2};
    seen[Extensions::Shuffle(a)]++;
  }
  // An order that never occurred has no entry in the map, so the loop below could not notice it.
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen)
    EXPECT_NEAR(count, kRounds / 6, kRounds / 6 * 0.05) << order[0] << order[1] << order[2];
}

// A fair swap gives about 10000 of 20000. The fixed seed makes the count repeatable.
TEST(ExtensionsShuffle, TwoElementsSwapHalfTheTimeAndShortArraysStayAsTheyAre) {
  HeadlessGame game;
  Random::Seed(777);
  int swapped = 0;
  for (int i = 0; i < 20000; ++i) {
    std::vector<int> pair{1, 2};
    swapped += Extensions::Shuffle(pair)[0] == 2;
  }
  EXPECT_NEAR(swapped, 10000, 500);

  std::vector<int> empty, one{7};
  // Comparing addresses shows that Shuffle returns the caller's own container, not a copy, even
  // when there is nothing to shuffle.
  EXPECT_EQ(&Extensions::Shuffle(empty), &empty);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(Extensions::Shuffle(one), std::vector<int>{7});
}

// The integer pick from 1.9 to 3.7 may give 1, 2 or 3, which are the ends with their fractions
// dropped, both included. Donut points lie flat at y = 0, between the inner and outer radius.
TEST(ExtensionsRandom, PicksStayWithinTheirBounds) {
  HeadlessGame game;
  Random::Seed(99);
  bool sawNegative = false, sawPositive = false;
  for (int i = 0; i < 2000; ++i) {
    const float r = Extensions::NegativePositiveRandom(2.0f);
    EXPECT_LE(std::abs(r), 2.0f);
    sawNegative |= r < 0;
    sawPositive |= r > 0;
    const int n = Extensions::RandomIntInVector2({1.9f, 3.7f});
    EXPECT_TRUE(n >= 1 && n <= 3) << n;
    const Vector3 d = Extensions::GetRandomInDonut(2.0f, 5.0f);
    EXPECT_EQ(d.y, 0.0f);
    // The small slack absorbs the rounding in computing the vector's length.
    EXPECT_GE(d.magnitude(), 2.0f - 1e-4f);
    EXPECT_LE(d.magnitude(), 5.0f + 1e-4f);
  }
  EXPECT_TRUE(sawNegative && sawPositive);
}

}  // namespace
}  // namespace kb::test
