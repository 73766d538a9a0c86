// Value ranges: blends between the ends and uniform draws.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "common/MinMax.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

// With the range 2 to 6, a blend of 0.25 gives 2 + 4 × 0.25 = 3 rising and 6 - 4 × 0.25 = 5
// falling. Blends of -1 and 7 act as 0 and 1.
TEST(MinMaxBlend, LerpedRisesAndReverseLerpedFallsWithTheBlendClampedToTheEnds) {
  const MinMax range{2.0f, 6.0f};
  struct Case {
    float t;
    float lerped;
    float reverse;
  };
  for (const Case c : {Case{0.5f, 4.0f, 4.0f}, Case{0.25f, 3.0f, 5.0f}, Case{0.0f, 2.0f, 6.0f},
                       Case{1.0f, 6.0f, 2.0f}, Case{-1.0f, 2.0f, 6.0f}, Case{7.0f, 6.0f, 2.0f}}) {
    EXPECT_FLOAT_EQ(range.Lerped(c.t), c.lerped) << "t = " << c.t;
    EXPECT_FLOAT_EQ(range.ReverseLerped(c.t), c.reverse) << "t = " << c.t;
  }
}

// Both ends are accepted as results, so the checks hold whether or not the generator can return
// the upper end.
TEST(MinMaxDraw, FloatDrawsStayInsideTheRange) {
  HeadlessGame game;  // the engine's random generator, seeded
  const MinMax blend{-1.5f, 2.5f};
  const MinMaxFloat plain{3.0f, 3.5f};
  for (int i = 0; i < 2000; ++i) {
    const float a = blend.Random(), b = plain.Random();
    ASSERT_GE(a, -1.5f);
    ASSERT_LE(a, 2.5f);
    ASSERT_GE(b, 3.0f);
    ASSERT_LE(b, 3.5f);
  }
}

// Each value should take a third of 30000 draws, within 0.015, or 450 draws. If the upper end were
// left out, the map would hold two keys and the size check would stop the test.
TEST(MinMaxDraw, IntegerDrawsIncludeBothEndsEquallyOften) {
  HeadlessGame game;
  const MinMaxInt range{1, 3};
  std::map<int, int> seen;
  constexpr int kDraws = 30000;
  for (int i = 0; i < kDraws; ++i) ++seen[range.Random()];
  ASSERT_EQ(seen.size(), 3u) << "only 1, 2 and 3 may come out";
  for (int v = 1; v <= 3; ++v) EXPECT_NEAR(seen[v] / static_cast<double>(kDraws), 1.0 / 3.0, 0.015) << v;
  EXPECT_EQ(game.log().Count(LogLevel::Error), 0);
}

// With 5 as the minimum and 2 as the maximum, the test fixes only that the answer is above 2 and
// that exactly one error is logged, not which number comes out.
TEST(MinMaxDraw, AnInvertedIntegerRangeLogsAnErrorAndStillAnswers) {
  HeadlessGame game;
  const MinMaxInt inverted{5, 2};
  const int value = inverted.Random();
  EXPECT_GT(value, inverted.max);
  EXPECT_EQ(game.log().Count(LogLevel::Error), 1);
  EXPECT_EQ(game.log().lines(LogLevel::Error).at(0).text, "...");
}

// An exclusive upper bound formed as max + 1 does not fit in an int here. The draws must stay
// among the three largest ints, and no error may be logged as if the range were inverted.
TEST(MinMaxDraw, TheTopOfTheIntegerRangeDoesNotOverflow) {
  HeadlessGame game;
  const MinMaxInt top{std::numeric_limits<int>::max() - 2, std::numeric_limits<int>::max()};
  for (int i = 0; i < 200; ++i) {
    const int v = top.Random();
    ASSERT_GE(v, top.min);
    ASSERT_LE(v, top.max);
  }
  EXPECT_EQ(game.log().Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace kb::test
