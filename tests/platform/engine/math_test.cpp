// Angles, matrices and the shared random generator.
#include "platform/engine/math.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/random.h"

using namespace kb;

namespace {

TEST(Math, AngleHelpers) {
  struct Case {
    float from, to, delta;
  };
  for (Case c :
       {Case{0, 90, 90}, Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 180, 180}, Case{0, 540, 180}})
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.from, c.to), c.delta) << c.from << " -> " << c.to;
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 360.0f), 359.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 1, 0}), 90.0f, 1e-4f);
  Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(half.eulerAngles().y, 45.0f, 1e-3f);
}

TEST(Math, MatrixInverseUndoesAPlacement) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 70, -20), {2, 0.5f, 3});
  Vector3 p{4, -5, 6};
  Vector3 back = m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p));
  EXPECT_NEAR(Vector3::Distance(back, p), 0.0f, 1e-4f);
  Matrix4x4 id = m * m.inverse();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(id.m[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
}

TEST(RandomNumbers, ASeedReplaysTheSameSequence) {
  Random::Seed(99);
  std::vector<float> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random::Range(0.0f, 1.0f));
  Random::Seed(99);
  for (float f : first) EXPECT_EQ(Random::Range(0.0f, 1.0f), f);
  EXPECT_EQ(Random::LastSeed(), 99u);
}

TEST(RandomNumbers, IntegerRangesExcludeTheMaximumFloatRangesIncludeTheirEnds) {
  Random::Seed(5);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
    float f = Random::Range(1.5f, 2.5f);
    ASSERT_GE(f, 1.5f);
    ASSERT_LE(f, 2.5f);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(Random::Range(4, 4), 4);
}

}  // namespace
