// Taps become shots by the fire mode: the frame routine, its count-down and the ammunition.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/Extensions.h"
#include "game/GameManager.h"
#include "gun_fixture.h"
#include "platform/input.h"
#include "ui/UIManager.h"

namespace kb::test {
namespace {

// A step of 1/64 s and 8 shots a second: the count-down of one fire delay is exactly 8 frames.
constexpr float kStep = 1.0f / 64.0f;

// A gun that fires without moving or launching anything, so only the fire mode shows.
GunTest::Tuning Mode(FireType type, uint8_t perBurst = 3) {
  return [=](GunController& g, BulletSystem& b) {
    g.fireType = type;
    g.firesPerBurst = perBurst;
    g.fireRate = 8;
    g.backForce = 0;
    g.maxUpSupport = 0;
    g.fireVerticalForce = {0, 0};
    b.bulletsPerFire = 0;
  };
}

struct ModeCase {
  const char* name;
  FireType type;
  uint8_t perBurst;
  std::vector<std::pair<int, int>> taps;  // pressed before frame first, released before second
  std::vector<int> shotFrames;            // frames (from 1 after the opening shot) with a shot
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

class FireModes : public GunTest, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override { Time::SetFixedDeltaTime(kStep); }

  std::vector<int> Run(const std::vector<std::pair<int, int>>& taps, int frames) {
    std::vector<int> shots;
    for (int frame = 1; frame <= frames; ++frame) {
      for (const auto& [press, release] : taps) {
        if (frame == press) Press();
        if (frame == release) Release();
      }
      for (long long n = Frame(); n > 0; --n) shots.push_back(frame);
    }
    return shots;
  }
};

TEST_P(FireModes, ShotsLandInTheseFrames) {
  const ModeCase& c = GetParam();
  Configure(Mode(c.type, c.perBurst));
  StartScene();
  Time::SetFixedDeltaTime(kStep);  // the scene's settings are the project's; the test's step again
  Play();
  // The opening shot counts like any other: in Burst it starts a burst of its own. Let it end.
  game.StepFrames(30);
  EXPECT_EQ(Run(c.taps, 60), c.shotFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, FireModes,
    ::testing::Values(
        // One shot per new touch; holding fires no more.
        ModeCase{"SingleFiresOncePerTouch", FireType::Single, 0, {{1, 6}, {10, 11}}, {1, 10}},
        // At once, then one count-down apart; a tap during the burst is ignored; a new tap after
        // it starts a new burst.
        ModeCase{"BurstOfThree", FireType::Burst, 3, {{1, 2}, {5, 6}, {30, 31}}, {1, 9, 17, 30, 38, 46}},
        ModeCase{"BurstOfZeroIsOneShotPerTap", FireType::Burst, 0, {{1, 2}, {5, 6}}, {1, 5}},
        ModeCase{"BurstOfOneIsOneShotPerTap", FireType::Burst, 1, {{1, 2}, {5, 6}}, {1, 5}},
        // The first shot one fire delay after touch-down, then every delay while held; the shot
        // already scheduled when the finger lifts (frame 30) still comes.
        ModeCase{"AutoWhileHeld", FireType::Auto, 0, {{1, 30}}, {9, 17, 25, 33}}),
    [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

class FireInput : public GunTest {
 protected:
  void SetUp() override {
    Configure(Mode(FireType::Single));
    StartScene();
    Play();
  }
};

TEST_F(FireInput, ATapOverTheInterfaceFiresNothing) {
  Input::SetUIHitTest([](Vector2 p) { return p.y < 200; });  // a bar of buttons at the bottom
  Press({540, 100});
  EXPECT_EQ(Frame(), 0);
  Release({540, 100});
  Frame();
  Press();
  EXPECT_EQ(Frame(), 1) << "the same tap above the bar fires";
}

TEST_F(FireInput, ASecondFingerFiresNothingAndClearsTheTap) {
  if (AddOns::Extensions::IsDevelopmentMode())
    GTEST_SKIP() << "a development build tests the mouse pointer only";
  Press();
  Input::PointerDown(1, {100, 900});
  EXPECT_EQ(Frame(), 0);
  EXPECT_FALSE(gun().inputValidated());
  Input::PointerUp(1, {100, 900});
  EXPECT_EQ(Frame(), 0) << "the first finger, still down, is no new tap";
  Release();
  Frame();
  Press();
  EXPECT_EQ(Frame(), 1);
}

struct AmmoCase {
  const char* name;
  int authored;
  int tapsThatFire;  // of five taps after the opening shot
  int left;
};

void PrintTo(const AmmoCase& c, std::ostream* os) {
  *os << c.name;
}

class Ammunition : public GunTest, public ::testing::WithParamInterface<AmmoCase> {};

TEST_P(Ammunition, TheOpeningShotTakesOneAndTheRestFollows) {
  const AmmoCase& c = GetParam();
  Configure([&](GunController& g, BulletSystem& b) {
    Mode(FireType::Single)(g, b);
    g.fireCount = c.authored;
  });
  StartScene();
  if (c.authored == 0) {
    gun().canFire = true;  // allowed, but with no shots left the frame routine looks at nothing
    Press();
    EXPECT_EQ(Frame(), 0);
    Release();
    Frame();
  }
  Play();
  int fired = 0;
  for (int i = 0; i < 5; ++i) {
    Press();
    fired += static_cast<int>(Frame());
    Release();
    Frame();
  }
  EXPECT_EQ(fired, c.tapsThatFire);
  EXPECT_EQ(gun().fireCount, c.left);
}

INSTANTIATE_TEST_SUITE_P(FireCount, Ammunition,
                         ::testing::Values(AmmoCase{"ZeroMeansUnlimited", 0, 5, -6},
                                           AmmoCase{"TwoLeaveOneAfterTheOpeningShot", 2, 1, 0}),
                         [](const ::testing::TestParamInfo<AmmoCase>& p) {
                           return std::string(p.param.name);
                         });

// Slow motion falls in the middle of a burst: the shot that falls due then is refused and the
// burst is over, so the next tap after slow motion fires at once.
TEST_F(GunTest, ABurstCutShortBySlowMotionEndsAndTheNextTapFires) {
  Time::SetFixedDeltaTime(kStep);
  Configure(Mode(FireType::Burst, 3));
  StartScene();
  Time::SetFixedDeltaTime(kStep);
  Play();
  game.StepFrames(30);  // the opening shot's own burst
  Press();
  ASSERT_EQ(Frame(), 1);
  Release();
  GameManager::Instance->SetToggleTimeSlowMotion(true);
  int shots = 0;
  for (int i = 0; i < 60; ++i) shots += static_cast<int>(Frame());
  EXPECT_EQ(shots, 0);
  EXPECT_FALSE(gun().inputValidated());
  EXPECT_EQ(gun().currentBurstCount(), 0);
  GameManager::Instance->SetToggleTimeSlowMotion(false);
  Press();
  EXPECT_EQ(Frame(), 1);
}

TEST_F(GunTest, AnUndefinedFireModeRaisesAfterTheShotIsApplied) {
  Configure(Mode(FireType::Single));
  StartScene();
  Play();
  const int before = gun().fireCount;
  gun().fireType = static_cast<FireType>(7);
  EXPECT_THROW(gun().Fire(), std::out_of_range);
  EXPECT_EQ(gun().fireCount, before - 1);
}

TEST_F(GunTest, AShotSoundsVibratesAndKicksTheGunModel) {
  StartScene();
  auto* sound = gun().GetComponent<AudioSource>();
  auto* animator = gun().GetComponent<Animator>();
  ASSERT_TRUE(sound && animator);
  Play();
  EXPECT_EQ(sound->playCount(), 1);
  EXPECT_EQ(animator->TriggerCount(GunController::FireTrigger), 1);
  EXPECT_EQ(GunController::FireTrigger, Animator::StringToHash("Fire"));
  game.StepFrames(2);
  const Transform* model = gun().gunTr->Find("Model");
  ASSERT_NE(model, nullptr);
  EXPECT_LT(model->localPosition().z, -0.01f) << "the kick pulls the model back";
  game.StepSeconds(0.3f);
  EXPECT_NEAR(model->localPosition().z, 0.0f, 1e-4f) << "and lets it return";
  UIManager::SoundAllowed = false;
  gun().Fire();
  UIManager::SoundAllowed = true;
  EXPECT_EQ(sound->playCount(), 1) << "no sound while the player turned it off";
}

TEST_F(GunTest, AGunWithoutSoundOrAnimatorSaysSoAndStillFires) {
  Configure([](GunController& g, BulletSystem&) {
    Object::DestroyImmediate(g.GetComponent<AudioSource>());
    Object::DestroyImmediate(g.GetComponent<Animator>());
  });
  StartScene();
  EXPECT_TRUE(devLog.Contains("There is No Firing Audio Source on Gun Gun")) << devLog.Dump();
  EXPECT_TRUE(devLog.Contains("There is No Animator on Gun Gun"));
  const long long before = GunController::ShotsFiredSinceLaunch();
  Play();
  EXPECT_EQ(GunController::ShotsFiredSinceLaunch(), before + 1);
  EXPECT_GT(BulletsInUse().size(), 0u);
}

}  // namespace
}  // namespace kb::test
