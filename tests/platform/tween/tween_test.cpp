// Tweens on the real engine loop: timing in game time, start values, chains, kills, eases.
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "support/headless_game.h"

using namespace kb;

namespace {

// Each test gets its own game, and its Step calls drive the loop that moves the tweens. Between
// two steps no tween advances, so values can be compared at a chosen moment.
class Tweening : public ::testing::Test {
 protected:
  test::HeadlessGame game;
  Transform& Make(const std::string& name = "box") { return GameObject::Create(name).transform(); }
};

TEST_F(Tweening, WaitsOutItsDelayThenStartsFromTheValueAtThatMoment) {
  Transform& box = Make();
  std::vector<std::string> events;
  Tweens::Scale(box, 3.0f, 1.0f)
      .SetDelay(0.5f)
      .SetEase(Ease::Linear)
      .OnStart([&] { events.push_back("start " + std::to_string(box.localScale().x)); })
      .OnComplete([&] { events.push_back("done"); });
  game.StepSeconds(0.25f);
  EXPECT_EQ(box.localScale().x, 1.0f) << "nothing moves during the delay";
  box.SetLocalScale({2, 2, 2});  // set before the start: the tween starts from here
  // The first 0.25 s use up the delay and the other 0.5 s cover half of the tween: 2 + (3 - 2) *
  // 0.5 = 2.5. A start value taken at creation would give 2.0 instead. The tolerance of 0.02
  // leaves room for one frame of 1/60 s, about 0.017.
  game.StepSeconds(0.25f + 0.5f);
  EXPECT_NEAR(box.localScale().x, 2.5f, 0.02f) << "halfway from 2 to 3";
  EXPECT_EQ(events, std::vector<std::string>{"start 2.000000"});
  game.StepSeconds(0.5f);
  EXPECT_EQ(box.localScale(), Vector3(3, 3, 3)) << "lands exactly on the end value";
  EXPECT_EQ(events, (std::vector<std::string>{"start 2.000000", "done"}));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(Tweening, FollowsGameTimeSoSlowMotionStretchesItAndAPauseHoldsIt) {
  Transform& box = Make();
  Tweens::MoveY(box, 10.0f, 1.0f).SetEase(Ease::Linear);
  Time::SetTimeScale(0.5f);
  game.StepRealSeconds(1.0f);
  EXPECT_NEAR(box.position().y, 5.0f, 0.2f) << "one real second at half speed is half the way";
  Time::SetTimeScale(0.0f);
  const float held = box.position().y;
  // Counts frames, as game time stands still at a scale of 0.
  game.StepFrames(60);
  EXPECT_EQ(box.position().y, held);
  Time::SetTimeScale(1.0f);
  // About half a second of the tween is left, so 0.6 s runs past its end, and the position must
  // equal the end value without overshooting.
  game.StepSeconds(0.6f);
  EXPECT_EQ(box.position().y, 10.0f);
}

TEST_F(Tweening, ATweenMadeInACompletionStartsWhereThePreviousEnded) {
  // Grow for 0.5 s, then settle for 0.1 s: the settle is over by 0.6 s to the frame, not a
  // frame late per link of the chain.
  Transform& box = Make();
  bool settled = false;
  // The second tween is created inside the first one's completion, so the set of tweens grows
  // during its own update. It has to pick up the finished 1.2 as its start value.
  Tweens::Scale(box, 1.2f, 0.5f).OnComplete([&] {
    Tweens::Scale(box, 1.0f, 0.1f).OnComplete([&] { settled = true; });
  });
  const double began = Time::time();
  while (!settled) game.StepFrames(1);
  // The loop looks only once per frame, so the end may be noticed up to 1/60 s late; the extra
  // 1e-4 absorbs rounding.
  EXPECT_NEAR(Time::time() - began, 0.6, 1.0 / 60 + 1e-4);
  EXPECT_EQ(box.localScale().x, 1.0f);
}

TEST_F(Tweening, KillStopsWhereItStandsUnlessAskedToComplete) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  int completions = 0;
  Tweens::Scale(a, 0.0f, 1.0f).OnComplete([&] { ++completions; });
  Tweens::Move(a, {0, 5, 0}, 1.0f).OnComplete([&] { ++completions; });
  Tweens::Scale(b, 4.0f, 1.0f).OnComplete([&] { ++completions; });
  game.StepSeconds(0.5f);
  const Vector3 midway = a.localScale();
  // Killing by target returns the number of tweens stopped, here the scale and the move, and runs
  // neither completion. The tween of b ends within the next second, which accounts for the single
  // completion below.
  EXPECT_EQ(Tweens::Kill(a), 2) << "both tweens of a, none of b";
  game.StepSeconds(1.0f);
  EXPECT_EQ(a.localScale(), midway);
  EXPECT_FALSE(Tweens::IsTweening(a));
  EXPECT_EQ(completions, 1) << "only b's tween completed";

  Tween t = Tweens::Scale(a, 7.0f, 1.0f).OnComplete([&] { ++completions; });
  // With true, the tween jumps to its end value and runs its completion, which takes the count
  // from 1 to 2.
  t.Kill(true);
  EXPECT_EQ(a.localScale(), Vector3(7, 7, 7));
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(t.IsActive());
  t.SetDelay(3.0f).Kill();  // a stale handle is harmless
}

TEST_F(Tweening, ATweenGoesSilentlyWithItsTargetOrItsLink) {
  Transform& target = Make("target");
  Transform& other = Make("other");
  GameObject& owner = GameObject::Create("owner");
  int calls = 0;
  Tweens::Scale(target, 2.0f, 0.5f).OnComplete([&] { ++calls; });
  // The link ties this tween to owner as well as to its target, so the tween can end while other
  // lives on.
  Tweens::Scale(other, 2.0f, 0.5f).SetLink(owner).OnComplete([&] { ++calls; });
  Object::Destroy(target.gameObject());
  Object::Destroy(owner);
  // One second is twice the length of either tween, so a survivor would have completed and been
  // counted.
  game.StepSeconds(1.0f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_LT(other.localScale().x, 2.0f) << "the linked tween stopped with its owner";
}

TEST_F(Tweening, AnAuthoredCurveMapsTimeToTheFractionCovered) {
  // Covers the whole way in the first half, then stays.
  const AnimationCurve fast{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}}};
  Transform& box = Make();
  Tweens::MoveY(box, 8.0f, 1.0f).SetEase(fast);
  // The curve reaches 1 at half the time, so the box is already at 8. A quarter of a second later
  // the tween is still running, and the flat stretch between the last two keys must hold the box
  // there.
  game.StepSeconds(0.5f);
  EXPECT_NEAR(box.position().y, 8.0f, 0.05f);
  game.StepSeconds(0.25f);
  EXPECT_NEAR(box.position().y, 8.0f, 1e-4f);
}

TEST(Eases, EveryEaseStartsAtZeroAndArrivesAtOne) {
  // Walks the values the enum describes, so an ease listed there is covered without a change here.
  // The start must be exactly 0, while the end may carry a rounding error.
  for (const auto& [name, value] : DescribeEnum(Ease{}).values) {
    const auto ease = static_cast<Ease>(value);
    EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f) << name;
    EXPECT_NEAR(EaseValue(ease, 1.0f), 1.0f, 1e-6f) << name;
  }
  EXPECT_FLOAT_EQ(EaseValue(Ease::Linear, 0.25f), 0.25f);
  // An ease-out of the form 1 - (1 - t)^2 gives 0.75 at t = 0.5.
  EXPECT_FLOAT_EQ(EaseValue(Ease::Default, 0.5f), 0.75f) << "the default eases out";
  EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f) << "overshoots before settling";
}

TEST(Curves, HoldTheEndKeysAndFollowTheTangentsBetween) {
  EXPECT_FLOAT_EQ(AnimationCurve{}.Evaluate(0.3f), 0.3f) << "no keys: a straight line";
  const AnimationCurve linear = AnimationCurve::Linear();
  EXPECT_NEAR(linear.Evaluate(0.3f), 0.3f, 1e-6f);
  // Outside the keys the nearest end value holds, so -1 gives 0 and 2 gives 1 instead of following
  // the line further.
  EXPECT_EQ(linear.Evaluate(-1.0f), 0.0f);
  EXPECT_EQ(linear.Evaluate(2.0f), 1.0f);
  // Between keys at 0 and 1 with flat tangents the cubic is 3t^2 - 2t^3, which gives 0.5 at the
  // middle and 0.028 at 0.1.
  const AnimationCurve smooth = AnimationCurve::EaseInOut();
  EXPECT_NEAR(smooth.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_LT(smooth.Evaluate(0.1f), 0.1f) << "flat tangents start slowly";
}

TEST_F(Tweening, AnInterfaceElementMovedInTheWorldKeepsItsPlaceAcrossLayouts) {
  GameObject& canvasObject = GameObject::Create("Canvas");
  canvasObject.AddComponent<RectTransform>();
  canvasObject.AddComponent<Canvas>();
  GameObject& icon = GameObject::Create("icon");
  icon.transform().SetParent(&canvasObject.transform(), false);
  auto& rt = icon.AddComponent<RectTransform>();
  Tweens::Move(icon.transform(), {100, 200, 0}, 0.5f);
  // Starts half a second after the move has ended. The checks at 0.6 s fall in that gap, where
  // layout must not put the icon back.
  Tweens::AnchorPosX(rt, 0.0f, 0.5f).SetDelay(1.0f);
  game.StepSeconds(0.6f);
  EXPECT_NEAR(rt.position().x, 100.0f, 1e-3f);
  EXPECT_NEAR(rt.position().y, 200.0f, 1e-3f);
  EXPECT_NEAR(rt.anchoredPosition.x, 100.0f - 540.0f, 1e-3f)
      << "from the canvas centre on a 1080 x 1920 screen";
  // This brings the total to 1.6 s, past the second tween's end at 1.0 + 0.5 = 1.5 s. An anchored
  // x of 0 is the canvas centre, 1080 / 2 = 540 in the world.
  game.StepSeconds(1.0f);
  EXPECT_NEAR(rt.anchoredPosition.x, 0.0f, 1e-4f);
  EXPECT_NEAR(rt.position().x, 540.0f, 1e-3f);
  EXPECT_EQ(Tweens::Kill(icon.transform()), 0) << "both finished";
}

}  // namespace
