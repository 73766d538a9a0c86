// Animation controllers in the real engine loop: triggers start authored clips whose poses are
// written after every Update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/engine.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

constexpr float kFrame = 1.0f / 64.0f;  // exact in binary, so key times land on frames

// A quarter-second clip of 16 frames: the slide goes from z 0 to -1 by frame 8 and is back by
// frame 16. The tests read their expected poses off these keys, so changing one changes the
// numbers they check.
AnimationClip Kick() {
  AnimationClip clip;
  clip.name = "Kick";
  clip.trigger = "Fire";
  AnimationTrack track;
  // The path is relative to the object that carries the Animator, so it only resolves where that
  // object has a Body child with a Slide below it.
  track.path = "Body/Slide";
  track.keys = {{0, {0, 0, 0}, Quaternion::identity()},
                {8 * kFrame, {0, 0, -1}, Quaternion::Euler(-20, 0, 0)},
                {16 * kFrame, {0, 0, 0}, Quaternion::identity()}};
  clip.tracks.push_back(track);
  return clip;
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& gun = GameObject::Create("Gun");
    GameObject& body = GameObject::Create("Body");
    body.transform().SetParent(&gun.transform());
    GameObject& slideObject = GameObject::Create("Slide");
    slideObject.transform().SetParent(&body.transform());
    slide = &slideObject.transform();
    animator = &gun.AddComponent<Animator>();
    animator->clips.push_back(Kick());
    // One frame passes before the test body, so a test's frame counts start from a controller that
    // has already been through the loop.
    Steps(1);
  }
  void Steps(int n) { game.StepFrames(n, kFrame); }

  HeadlessGame game;
  // Both pointers refer to objects in the game's scene and own nothing.
  Animator* animator = nullptr;
  Transform* slide = nullptr;
};

// Both expected values have their top bit set, so the casts make this a comparison of 32-bit
// patterns, whatever the signedness of the returned hash.
TEST(AnimatorHash, IsTheStandardFnv1aOfTheName) {
  // Published FNV-1a 32-bit test vectors.
  EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("a")), 0xe40c292cu);
  EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("foobar")), 0xbf9cf968u);
  EXPECT_NE(Animator::StringToHash("Idle"), Animator::StringToHash("Attack"));
}

TEST_F(AnimatorTest, ATriggerPlaysItsClipThroughTheKeysAndLeavesTheLastPose) {
  animator->SetTrigger(Animator::StringToHash("Fire"));
  // The frame that takes up the trigger already advances the clip, so four steps reach frame 4 of
  // the 8 that lead to the second key.
  Steps(4);
  ASSERT_NE(animator->currentClip(), nullptr);
  EXPECT_EQ(animator->currentClip()->name, "Kick");
  EXPECT_NEAR(slide->localPosition().z, -0.5f, 1e-5f) << "half way to the second key";
  // Half of the -20 degree turn is -10, which the Euler angles report as 350.
  EXPECT_NEAR(slide->localEulerAngles().x, 350.0f, 1e-2f);
  Steps(4);
  EXPECT_NEAR(slide->localPosition().z, -1.0f, 1e-5f);
  // These complete the 16 frames: the last key is still written in the frame in which the clip
  // ends.
  Steps(8);
  EXPECT_NEAR(slide->localPosition().z, 0.0f, 1e-5f);
  EXPECT_EQ(animator->currentClip(), nullptr) << "ended, nothing after it";
  // A position that no key holds, so another write by the clip would show.
  slide->SetLocalPosition({0, 3, 0});
  Steps(2);
  EXPECT_EQ(slide->localPosition(), Vector3(0, 3, 0)) << "an ended clip writes no more";
}

TEST_F(AnimatorTest, ATriggerSetAgainRestartsTheClip) {
  animator->SetTrigger("Fire");
  Steps(6);
  animator->SetTrigger("Fire");
  // Without a restart the clip would stand at frame 8 here, not frame 2.
  Steps(2);
  EXPECT_NEAR(animator->clipTime(), 2 * kFrame, 1e-6f);
  EXPECT_EQ(animator->TriggerCount(Animator::StringToHash("Fire")), 2);
}

TEST_F(AnimatorTest, ClipsLoopOrGoOnToTheirNext) {
  AnimationClip idle = Kick();
  idle.name = "Idle";
  idle.trigger = "";
  idle.loop = true;
  // Kick hands over to Idle by name; Idle has the same keys, so its poses can be checked with the
  // same numbers.
  animator->clips[0].next = "Idle";
  animator->clips.push_back(idle);
  animator->SetTrigger("Fire");
  // Sixteen frames of Kick and four of Idle: a clip time of exactly four frames shows that the
  // handover loses none.
  Steps(16 + 4);
  ASSERT_NE(animator->currentClip(), nullptr);
  EXPECT_EQ(animator->currentClip()->name, "Idle");
  EXPECT_NEAR(animator->clipTime(), 4 * kFrame, 1e-5f);
  // One full loop: frame 4 + 16 = 20 wraps to frame 4, so time and pose are the same as before.
  Steps(16);
  EXPECT_EQ(animator->currentClip()->name, "Idle");
  EXPECT_NEAR(animator->clipTime(), 4 * kFrame, 1e-5f) << "wrapped round";
  EXPECT_NEAR(slide->localPosition().z, -0.5f, 1e-4f);
}

TEST_F(AnimatorTest, ADisabledControllerWritesNothingAndItsTriggersWait) {
  animator->SetEnabled(false);
  animator->SetTrigger("Fire");
  Steps(4);
  EXPECT_EQ(slide->localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(animator->currentClip(), nullptr);
  animator->SetEnabled(true);
  // Half way to the second key again, so the clip began when the controller was enabled. Had it
  // run while disabled, eight frames would have put the slide at -1.
  Steps(4);
  EXPECT_NEAR(slide->localPosition().z, -0.5f, 1e-5f);
}

TEST_F(AnimatorTest, UnknownTriggersAreCountedAndStartNothing) {
  animator->SetTrigger("Jump");
  animator->SetTrigger("Fire");
  // The reset comes before any frame has run, so Fire is withdrawn before it can start Kick. The
  // counts and the last trigger record the calls to SetTrigger and are not taken back by a reset.
  animator->ResetTrigger(Animator::StringToHash("Fire"));
  Steps(2);
  EXPECT_EQ(animator->currentClip(), nullptr);
  EXPECT_EQ(animator->triggerCount(), 2);
  EXPECT_EQ(animator->TriggerCount(Animator::StringToHash("Jump")), 1);
  EXPECT_EQ(animator->lastTrigger(), Animator::StringToHash("Fire"));
}

TEST_F(AnimatorTest, PassesRunAfterThePoseAndMayAdjustIt) {
  std::vector<float> seen;
  // The pass holds references to locals of this test, so no frame may run with it after the test
  // body ends.
  const int pass = animator->AddPass([&](Animator&) {
    seen.push_back(slide->localPosition().z);
    slide->SetLocalPosition(slide->localPosition() + Vector3(0, 1, 0));
  });
  animator->SetTrigger("Fire");
  Steps(8);
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_NEAR(seen.back(), -1.0f, 1e-5f) << "the pass saw this frame's pose";
  // The pass adds 1 in each of the eight frames, yet y is 1 and not 8, because each frame's pose
  // overwrites the position before the pass runs.
  EXPECT_NEAR(slide->localPosition().y, 1.0f, 1e-5f);
  animator->RemovePass(pass);
  Steps(1);
  EXPECT_EQ(seen.size(), 8u);
}

TEST(AnimatorTracks, ATrackWhosePathIsMissingIsReportedWithClipAndPath) {
  HeadlessGame game;
  GameObject& go = GameObject::Create("Thug");
  // The object is inactive while the clip is added, so the clip is in the list by the time the
  // controller wakes. The report is expected on activation, before any frame.
  go.SetActive(false);
  auto& animator = go.AddComponent<Animator>();
  animator.clips.push_back(Kick());
  go.SetActive(true);
  EXPECT_TRUE(
      game.log().Contains("Animator on Thug: clip 'Kick' animates 'Body/Slide', which is not below it"));
  animator.SetTrigger("Fire");
  game.StepFrames(3);  // and nothing breaks
  EXPECT_EQ(animator.currentClip()->name, "Kick");
}

// A look-at constraint turns its aim axis onto the source, and follows a new aim axis set in play.
TEST(LookAt, TurnsItsAimAxisOntoTheSourceAndFollowsANewAxis) {
  HeadlessGame game;
  GameObject& target = GameObject::Create("Target");
  target.transform().SetPosition({0, 0, 5});
  GameObject& head = GameObject::Create("Head");
  auto& look = head.AddComponent<LookAtConstraint>();
  look.constraintActive = true;
  look.sources.push_back({Ref<Transform>(&target.transform()), 1.0f});
  game.StepFrames(1);
  // Gives 1 when the head's local axis, turned into world space, lies along +z, which is the
  // direction from the head at the origin to the target.
  const auto pointsAtTarget = [&](Vector3 localAxis) {
    return Vector3::Dot(head.transform().rotation() * localAxis, Vector3(0, 0, 1));
  };
  EXPECT_NEAR(pointsAtTarget({0, 0, 1}), 1.0f, 1e-5f);
  look.aimVector = {1, 0, 0};
  game.StepFrames(1);
  EXPECT_NEAR(pointsAtTarget({1, 0, 0}), 1.0f, 1e-5f) << "the new axis points at the source";
}

}  // namespace
}  // namespace kb::test
