// The session controller: slow motion, progress, the drop out of the course and the reload.
#include <gmock/gmock.h>

#include "course_fixture.h"
#include "game/Prefs.h"
#include "gun/CameraController.h"

namespace kb::test {
namespace {

// Runs the session controller on a course of known size and checks what it does to the gun, the
// camera, the clock and the level state. A test registers its blocks, starts the scene, usually
// calls Play, then moves the gun body by hand or steps time and looks at the result. Time is
// stepped in real seconds where slow motion is measured and in game seconds where the reload is.
class SessionTest : public CourseTest {
 protected:
  // Start 5, one block of 4, finish 6: centres at 0, 9 and 19.
  void StartOnShortCourse(SceneOptions options = {}) {
    // The numbers are half lengths, so neighbouring centres lie the sum of their halves apart: 5 +
    // 4 = 9, then 9 + 4 + 6 = 19. They must be registered before StartGame, which builds the
    // course from them.
    assets.AddBlock("Starting", 5);
    assets.AddBlock("EB1_L1_H1", 4);
    assets.AddBlock("Ending", 6);
    assets.AddLevel({"EB1_L1_H1"});
    StartGame(options);
  }
  // Brings the level into play and lets the gun fire. Before this call canFire is false and a drop
  // does not fail the level.
  void Play() {
    levels().StartLevelPlay();
    session().StartGameplay();
  }
};

TEST_F(SessionTest, TheGunRegistersAndTheCameraFollowsItsBody) {
  StartOnShortCourse();
  EXPECT_EQ(session().currentGunController.Get(), &gun());
  EXPECT_FALSE(gun().canFire);
  EXPECT_TRUE(session().camIsFollowing());
  EXPECT_EQ(CameraController::inst->target.Get(), &gunBody());
  EXPECT_EQ(CameraController::inst->offset, Vector3(0, -3, 6));
  Play();
  EXPECT_TRUE(gun().canFire);
}

TEST_F(SessionTest, SlowMotionScalesTimeAndBothStepsTogether) {
  StartOnShortCourse();
  Play();
  session().SetToggleTimeSlowMotion(true);
  EXPECT_TRUE(session().slowMotioning());
  EXPECT_FALSE(gun().canFire);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
  // Both steps shrink with the time scale, 0.01 * 0.3 = 0.003 and 0.15 * 0.3 = 0.045, so the
  // number of physics steps in a real second stays the same.
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.003f);
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 0.045f);

  session().SetToggleTimeSlowMotion(false);
  EXPECT_TRUE(gun().canFire);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 0.15f);
}

TEST_F(SessionTest, SwitchingSlowMotionToWhatItIsChangesNothing) {
  StartOnShortCourse();
  // Off while off does not let the gun fire before play.
  session().SetToggleTimeSlowMotion(false);
  EXPECT_FALSE(gun().canFire);

  Play();
  session().SetToggleTimeSlowMotion(true);
  game().StepRealSeconds(1.0f);
  session().SetToggleTimeSlowMotion(true);  // does not renew the episode's start
  game().StepRealSeconds(0.45f);
  EXPECT_TRUE(session().slowMotioning());
  // This makes 1.55 real seconds since the first switch. Had the second switch restarted the
  // count, only 0.55 would have passed and the episode would still run.
  game().StepRealSeconds(0.1f);
  EXPECT_FALSE(session().slowMotioning()) << "1.5 real seconds after the first switch";
}

// A target bullet that strikes a multiplier block, or the limit running out after the win, ends
// slow motion behind the reward panel: the gun must stay unable to fire.
class SlowMotionAfterWinTest : public SessionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SlowMotionAfterWinTest, EndingItDoesNotReArmTheGun) {
  StartOnShortCourse();
  Play();
  session().SetToggleTimeSlowMotion(true);
  session().LevelCompleted();
  // True waits past the 1.5 second limit, false switches slow motion off by hand. Without a win,
  // either way gives the gun its fire back, as the other tests here show.
  if (GetParam())
    game().StepRealSeconds(1.6f);
  else
    session().SetToggleTimeSlowMotion(false);
  EXPECT_FALSE(session().slowMotioning());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(gun().canFire);
}

INSTANTIATE_TEST_SUITE_P(Endings, SlowMotionAfterWinTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? std::string("LimitRanOut") : std::string("SwitchedOff");
                         });

class SlowMotionLimitTest : public SessionTest, public ::testing::WithParamInterface<float> {};

TEST_P(SlowMotionLimitTest, AnUnendedEpisodeLastsItsRealTimeWhateverTheTimeScale) {
  SceneOptions options;
  // Has to be set before the scene starts, as the options are handed over there.
  options.slowestTimeScale = GetParam();
  StartOnShortCourse(options);
  Play();
  session().SetToggleTimeSlowMotion(true);
  EXPECT_FLOAT_EQ(Time::timeScale(), GetParam());
  game().StepRealSeconds(1.45f);
  EXPECT_TRUE(session().slowMotioning());
  game().StepRealSeconds(0.1f);
  EXPECT_FALSE(session().slowMotioning());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(gun().canFire);
}

// At 0.05 the 1.5 real seconds are only 0.075 game seconds, so a limit counted in game time would
// need 30 real seconds and fail the second check.
INSTANTIATE_TEST_SUITE_P(TimeScales, SlowMotionLimitTest, ::testing::Values(0.3f, 0.05f));

TEST_F(SessionTest, TheGunHasDroppedOnlyStrictlyBelowTheLine) {
  StartOnShortCourse();
  Play();
  gunBody().SetPosition({0, -5, 3});
  game().StepFrames(1);
  EXPECT_TRUE(session().camIsFollowing()) << "exactly at the line is not a drop";
  EXPECT_EQ(levels().currentLevelState, LevelState::InPlay);
  gunBody().SetPosition({0, -5.001f, 3});
  game().StepFrames(1);
  EXPECT_FALSE(session().camIsFollowing());
  EXPECT_FALSE(CameraController::inst->target);
  EXPECT_EQ(levels().currentLevelState, LevelState::Failed);
}

TEST_F(SessionTest, AFailureAsksForAnInterstitialAndReloadsOneGameSecondLater) {
  SceneOptions options;
  options.ui = true;
  StartOnShortCourse(options);
  Play();
  // The reference turns false once its object is destroyed, which is how the test tells a rebuilt
  // scene from the old one.
  const Ref<LevelManager> before = LevelManager::instance;
  gunBody().SetPosition({0, -20, 3});
  game().StepFrames(1);
  EXPECT_EQ(game().log().CountContaining("UI Level Failed"), 1);
  EXPECT_EQ(Events().back(), R"({"event_name":"level_failed","parameters":{"id":0,"level_number":1}})");

  // The two waits bracket the delay: 0.95 game seconds is just short of one second, 1.05 is just
  // past it.
  game().StepSeconds(0.95f);
  EXPECT_EQ(devLog.CountExactly("Instance is null"), 0) << "no request before the second is up";
  EXPECT_TRUE(before) << "no reload before the second is up";
  game().StepSeconds(0.1f);
  // The request goes out (to no ad controller here) and the same level is built again.
  EXPECT_EQ(devLog.CountExactly("Instance is null"), 1) << devLog.Dump();
  game().StepFrames(1);
  EXPECT_FALSE(before) << "the scene was reloaded";
  EXPECT_EQ(levels().currentLevelState, LevelState::ToBeStarted);
  EXPECT_EQ(levels().currentLevelPrefab(), 0);
  EXPECT_EQ(Events().back(), R"({"event_name":"level_start","parameters":{"id":0,"level_number":1}})");
}

TEST_F(SessionTest, ADropOutsidePlayOnlyStopsTheCamera) {
  StartOnShortCourse();
  gunBody().SetPosition({0, -20, 3});
  game().StepFrames(1);
  EXPECT_FALSE(session().camIsFollowing());
  EXPECT_EQ(levels().currentLevelState, LevelState::ToBeStarted);
  const Ref<LevelManager> before = LevelManager::instance;
  // Twice the delay of a real failure, so a reload scheduled by this drop would have happened by
  // now.
  game().StepSeconds(2.0f);
  EXPECT_TRUE(before) << "no reload";
  EXPECT_EQ(devLog.CountExactly("Instance is null"), 0);
}

TEST_F(SessionTest, ProgressRunsFromTheStartingCentreToTheEndingCentre) {
  StartOnShortCourse();
  struct Case {
    Vector3 at;
    float progress;
  };
  // The values follow 1 - (distance to the ending centre) / 19. At z = 23.75 the gun is 4.75 past
  // the end, giving 0.75, so overshooting lowers progress again; at z = -9.5 it is 28.5 away,
  // giving -0.5 with no clamp. The last case is 11.4 up and 15.2 back, a straight-line distance of
  // 19, so height counts too.
  for (const Case c :
       {Case{{0, 0, 0}, 0.0f}, Case{{0, 0, 19}, 1.0f}, Case{{0, 0, 9.5f}, 0.5f}, Case{{0, 0, 23.75f}, 0.75f},
        Case{{0, 0, -9.5f}, -0.5f}, Case{{0, 11.4f, 19 - 15.2f}, 0.0f}}) {
    gunBody().SetPosition(c.at);
    EXPECT_NEAR(session().DistanceCovered(), c.progress, 1e-5f) << c.at.y << ", " << c.at.z;
  }
}

TEST_F(SessionTest, ACourseOfNoLengthShowsNoProgress) {
  assets.AddEntry("Starting", assets.AddTemplate("FlatStart", std::nullopt));
  assets.AddEntry("Ending", assets.AddTemplate("FlatEnd", std::nullopt));
  assets.AddLevel({});
  StartGame();
  // Both centres coincide, so a plain division would be 0 / 0 at z = 0 and 3 / 0 at z = 3. The
  // result must be exactly 0 in both places.
  for (float z : {0.0f, 3.0f}) {
    gunBody().SetPosition({0, 0, z});
    EXPECT_EQ(session().DistanceCovered(), 0.0f);
  }
}

}  // namespace
}  // namespace kb::test
