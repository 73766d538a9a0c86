// The rig helpers: both hands pinned to two points, and look-at constraints bound to the camera.
#include <set>

#include "enemies/LookAtAssigner.h"
#include "enemies/SetIk.h"
#include "enemy_fixture.h"

namespace kb::test {
namespace {

// An arm (shoulder, elbow, hand) under a character whose clip swings the arm every frame.
class HandPinTest : public EnemyTest {
 protected:
  // The shoulder sits at (0.3, 1.5, 0) and the two bones are 0.3 long each, so the unpinned hand
  // hangs 0.6 below it and can reach no further than that. The base SetUp comes first because it
  // builds the scene that these objects join.
  void SetUp() override {
    EnemyTest::SetUp();
    GameObject& body = GameObject::Create("Character");
    shoulder = &Child(body.transform(), "Arm", {0.3f, 1.5f, 0});
    elbow = &Child(*shoulder, "Forearm", {0, -0.3f, 0});
    hand = &Child(*elbow, "HandR", {0, -0.3f, 0});
    animator = &body.AddComponent<Animator>();
    animator->rightHand = "HandR";
    AnimationClip swing{"Swing", "", true, "", {}};
    AnimationTrack arm{"Arm", false, true, false, {}};
    // The shoulder turns from 0 to 40 degrees and back over two seconds. Elbow and hand have no
    // track, so they keep whatever was last written to them.
    arm.keys = {TransformKey{0, {}, Quaternion::Euler(0, 0, 0), Vector3::one()},
                TransformKey{1, {}, Quaternion::Euler(40, 0, 0), Vector3::one()},
                TransformKey{2, {}, Quaternion::Euler(0, 0, 0), Vector3::one()}};
    swing.tracks = {arm};
    animator->clips = {swing};
    animator->defaultClip = "Swing";
    target = &GameObject::Create("Grip").transform();
    // The grip is about 0.5 from the shoulder (offsets of 0.2, 0.3 and 0.35), which is within the
    // arm's 0.6, so an exact pin is possible.
    target->SetPosition({0.1f, 1.2f, -0.35f});
    target->SetEulerAngles({0, 0, 30});
    ik = &body.AddComponent<SetIk>();
    ik->anim = *animator;
    ik->rightHandIk = *target;
    ik->leftHandIk = *target;  // this rig has no left hand: nothing to move
  }
  static Transform& Child(Transform& parent, const std::string& name, Vector3 local) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetParent(&parent);
    go.transform().SetLocalPosition(local);
    return go.transform();
  }

  Transform *shoulder = nullptr, *elbow = nullptr, *hand = nullptr, *target = nullptr;
  Animator* animator = nullptr;
  SetIk* ik = nullptr;
};

TEST_F(HandPinTest, HoldingPinsTheHandAndReleasingLetsTheAnimationHaveIt) {
  ik->isHolding = true;
  // Checked after each single frame, so that a frame in which the clip's pose wins over the pin
  // shows up.
  for (int frame = 0; frame < 40; ++frame) {
    game.StepFrames(1);
    ASSERT_LT((hand->position() - target->position()).magnitude(), 1e-3f) << "frame " << frame;
    ASSERT_LT(Quaternion::Angle(hand->rotation(), target->rotation()), 0.5f);
  }
  // Guards against a solver that reaches the grip by moving the joints apart instead of bending
  // the elbow.
  EXPECT_NEAR((elbow->position() - shoulder->position()).magnitude(), 0.3f, 1e-4f)
      << "the bones keep their length";
  EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 1.0f);

  ik->isHolding = false;
  game.StepFrames(1);
  EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
  EXPECT_EQ(animator->GetIKRotationWeight(AvatarIKGoal::LeftHand), 0.0f);
  // The clip sets the shoulder's turn; the elbow keeps what the pin last gave it, so the hand
  // now follows the swing instead of the grip.
  const Vector3 released = hand->position();
  // One second is half of the two-second clip, which gives the shoulder time to turn noticeably.
  game.StepSeconds(1.0f);
  // Both checks are needed: the first shows that the hand moves again, the second that it is no
  // longer at the grip.
  EXPECT_GT((hand->position() - released).magnitude(), 0.05f);
  EXPECT_GT((hand->position() - target->position()).magnitude(), 0.05f);

  ik->isHolding = true;
  game.StepFrames(1);
  EXPECT_LT((hand->position() - target->position()).magnitude(), 1e-3f) << "pinned again";
}

TEST_F(HandPinTest, AGripOutOfReachStretchesTheArmTowardsIt) {
  // The grip is 3 units straight ahead of the shoulder and the arm is 0.6 long, so the hand should
  // end near (0.3, 1.5, -0.6), on the line to the grip.
  target->SetPosition({0.3f, 1.5f, -3.0f});
  ik->isHolding = true;
  game.StepFrames(2);
  const Vector3 reach = (hand->position() - shoulder->position()).normalized();
  // A dot product of 0.999 between unit vectors allows about 2.5 degrees between the arm and the
  // direction to the grip.
  EXPECT_GT(Vector3::Dot(reach, (target->position() - shoulder->position()).normalized()), 0.999f);
  EXPECT_NEAR((hand->position() - shoulder->position()).magnitude(), 0.6f, 1e-3f);
}

TEST_F(EnemyTest, ShippedArmedCharactersHoldTheirWeaponInBothHands) {
  for (const char* kind : {"Shielded", "WithBat", "WithGun"}) {
    ThugCharacterHandler& thug = PlaceThug(kind, {0, 0, 4});
    game.StepFrames(2);
    const SetIk& ik = *thug.GetComponent<SetIk>();
    Animator& animator = *thug.GetComponent<Animator>();
    for (AvatarIKGoal goal : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
      Transform* hand = animator.HandNode(goal);
      ASSERT_NE(hand, nullptr) << kind;
      EXPECT_TRUE(hand->gameObject().activeInHierarchy()) << "the hand of the look in use";
      const Transform& grip = goal == AvatarIKGoal::LeftHand ? *ik.leftHandIk : *ik.rightHandIk;
      // The tolerance is far wider than the 0.001 used for the hand-built arm, so a shipped rig
      // may hold its weapon slightly off the grip point.
      EXPECT_LT((hand->position() - grip.position()).magnitude(), 0.12f) << kind;
    }
    // The kinds take turns on the same spot, so each one has to be gone at once, before the next
    // is placed there.
    Object::DestroyImmediate(thug.gameObject());
  }
}

// Faces that look at the camera.
class LookAtTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    camera = &GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform().SetPosition({0, 5, -10});
  }
  // The face looks along its own -z axis. The constraint starts without a source of its own here;
  // binding it is left to the assigner, so the constraint has to be on the object by then.
  GameObject& Face(Vector3 at) {
    GameObject& face = GameObject::Create("Face");
    face.transform().SetPosition(at);
    face.AddComponent<LookAtConstraint>().aimVector = {0, 0, -1};
    face.AddComponent<LookAtAssigner>();
    return face;
  }
  // Angle in degrees between where the face points and the direction to the other object; 0 means
  // it looks straight at it.
  static float AimError(const GameObject& face, const GameObject& at) {
    const Vector3 aim = face.transform().rotation() * Vector3{0, 0, -1};
    return Vector3::Angle(aim, at.transform().position() - face.transform().position());
  }
  GameObject* camera = nullptr;
};

TEST_F(LookAtTest, ManyBindAtDifferentMomentsWithinTheWindowThenTheHelperGoes) {
  std::vector<GameObject*> faces;
  for (int i = 0; i < 30; ++i) faces.push_back(&Face({static_cast<float>(i), 1.5f, 10}));
  const float created = Time::time();
  // The value -1 marks a face not yet bound. One that never binds keeps it and fails the lower
  // bound below.
  std::vector<float> boundAt(faces.size(), -1);
  // Runs past the 0.5 s end of the binding window, so late faces are still recorded.
  while (Time::time() - created < 0.7f) {
    game.StepFrames(1);
    for (size_t i = 0; i < faces.size(); ++i)
      if (boundAt[i] < 0 && faces[i]->GetComponent<LookAtConstraint>()->constraintActive)
        boundAt[i] = Time::time() - created;
  }
  // Faces bound in the same frame share one time and collapse to one entry, so the size counts
  // distinct frames.
  std::set<float> moments(boundAt.begin(), boundAt.end());
  for (size_t i = 0; i < faces.size(); ++i) {
    // Times are only read after whole frames, hence one frame of slack at each end of the window
    // from 0.1 to 0.5 s.
    EXPECT_GE(boundAt[i], 0.1f - HeadlessGame::kFrameSeconds) << i;
    EXPECT_LE(boundAt[i], 0.5f + HeadlessGame::kFrameSeconds) << i;
    EXPECT_EQ(faces[i]->GetComponent<LookAtAssigner>(), nullptr);
    const auto& sources = faces[i]->GetComponent<LookAtConstraint>()->sources;
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].sourceTransform.Get(), &camera->transform());
    EXPECT_EQ(sources[0].weight, 1.0f);
  }
  EXPECT_GE(moments.size(), 8u) << "spread over the window, not all in one frame";
}

TEST_F(LookAtTest, TheFaceKeepsLookingAtTheCameraAfterTheHelperIsGone) {
  GameObject& face = Face({2, 1.5f, 10});
  // Just beyond the 0.5 s window, so the binding must be done and the helper gone.
  game.StepSeconds(0.6f);
  ASSERT_EQ(face.GetComponent<LookAtAssigner>(), nullptr);
  EXPECT_LT(AimError(face, *camera), 0.5f);
  // The camera moves to another side with no assigner left to react, so only the constraint itself
  // can turn the face within the one frame that follows.
  camera->transform().SetPosition({-6, 8, 2});
  game.StepFrames(1);
  EXPECT_LT(AimError(face, *camera), 0.5f);
}

}  // namespace
}  // namespace kb::test
