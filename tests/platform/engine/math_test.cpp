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
  // The result is the shortest signed turn. From 350 to 10 the plain difference is -340, which
  // becomes 20 after adding a full circle. A half turn comes out as +180, also when 540 is first
  // reduced by 360.
  for (Case c :
       {Case{0, 90, 90}, Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 180, 180}, Case{0, 540, 180}})
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.from, c.to), c.delta) << c.from << " -> " << c.to;
  // Negative input wraps up into the range, where a plain remainder would give -1.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 360.0f), 359.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
  // A step of 3 would overshoot to 12, so it stops at the goal.
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 1, 0}), 90.0f, 1e-4f);
  Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(half.eulerAngles().y, 45.0f, 1e-3f);
}

// Every entry of the inverse takes part: placements leave the bottom row 0 0 0 1, a projection
// and a dense matrix do not.
TEST(Math, MatrixInverseUndoesTheMatrix) {
  Matrix4x4 dense;
  // The 4 on the diagonal is what makes the matrix invertible: without it the entries rise evenly
  // along rows and columns, which leaves the rows dependent.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      dense.m[c][r] = (c == r ? 4.0f : 0.0f) + 0.25f * static_cast<float>(c * 4 + r) - 1.5f;
  const struct {
    const char* name;
    Matrix4x4 m;
  } cases[] = {
      {"placement", Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 70, -20), {2, 0.5f, 3})},
      {"projection", Matrix4x4::Perspective(60, 1.5f, 0.3f, 100)},
      {"dense", dense},
  };
  for (const auto& c : cases) {
    const Matrix4x4 inv = c.m.inverse();
    const Vector4 p{4, -5, 6, 1};
    // There is no division by w in between, so even the projection must bring back all four
    // components, w = 1 included.
    const Vector4 back = inv.Multiply(c.m.Multiply(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f) << c.name;
    EXPECT_NEAR(back.y, p.y, 1e-3f) << c.name;
    EXPECT_NEAR(back.z, p.z, 1e-3f) << c.name;
    EXPECT_NEAR(back.w, p.w, 1e-3f) << c.name;
    // Both orders are checked, as the inverse has to work from either side.
    for (const Matrix4x4& id : {c.m * inv, inv * c.m})
      for (int col = 0; col < 4; ++col)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(id.m[col][r], col == r ? 1.0f : 0.0f, 1e-5f) << c.name;
  }
  // No inverse to a flattened placement: the zero matrix, not infinities.
  const Matrix4x4 flat = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 30, 0), {1, 0, 1}).inverse();
  // A y scale of 0 makes the determinant 0, and dividing by that would give infinities.
  for (int col = 0; col < 4; ++col)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(flat.m[col][r], 0.0f);
}

TEST(RandomNumbers, ASeedReplaysTheSameSequence) {
  Random::Seed(99);
  std::vector<float> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random::Range(0.0f, 1.0f));
  Random::Seed(99);
  // Compared exactly: the same seed must give the same bits, not just close values.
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
  // The five values are -2 to 2. With 2000 draws, missing one by chance is practically impossible,
  // and the fixed seed makes each run alike.
  EXPECT_EQ(seen.size(), 5u);
  // An empty range returns its minimum.
  EXPECT_EQ(Random::Range(4, 4), 4);
}

}  // namespace
