// The level manager's side of a level: numbering, the four moments and their reports.
#include <gmock/gmock.h>

#include <climits>
#include <cmath>

#include "course_fixture.h"
#include "game/Prefs.h"
#include "platform/prefs.h"
#include "support/log_capture.h"
#include "support/user_locale.h"

namespace kb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Follows a level through load, start, completion and failure, and checks the saved level number
// and the reports at each step. `LoadCurrentLevel` turns the saved number, counted from 1, into a
// catalogue index counted from 0. `StartLevelPlay` must come before `LevelCompleted`, which is
// ignored unless the level is in play. A completion reports the level just played and then saves
// the next number, while a failure leaves the number alone. Since level i has i middle blocks, the
// number of placed blocks also shows which entry was loaded.
class LevelFlowTest : public CourseTest {
 protected:
  // A short course and `levels` levels, each one block longer than the one before.
  void MakeCatalogue(int levelCount) {
    assets.AddBlock("Starting", 5);
    assets.AddBlock("EB1_L1_H1", 4);
    assets.AddBlock("Ending", 6);
    for (int i = 0; i < levelCount; ++i)
      assets.AddLevel(std::vector<std::string>(static_cast<size_t>(i), "EB1_L1_H1"));
  }
};

TEST_F(LevelFlowTest, SavedLevelNumbersWrapRoundTheCatalogue) {
  MakeCatalogue(20);
  StartGame();
  struct Case {
    int levelNumber, index;
  };
  // The index is (number - 1) % 20: level 20 gives 19, level 21 starts over at 0, and level 43
  // gives 42 % 20 = 2.
  for (const Case c : {Case{1, 0}, Case{2, 1}, Case{20, 19}, Case{21, 0}, Case{23, 2}, Case{43, 2},
                       Case{45, 4}, Case{401, 0}}) {
    AddOns::Prefs::SetUserLev(c.levelNumber);
    levels().LoadCurrentLevel();
    EXPECT_EQ(levels().currentLevelPrefab(), c.index) << "level " << c.levelNumber;
    // The 2 added are the Starting and Ending blocks.
    EXPECT_EQ(PlacedBlocks().size(), static_cast<size_t>(c.index) + 2) << "level " << c.levelNumber;
  }
}

TEST_F(LevelFlowTest, ASavedLevelBelowOnePlaysLevelOneWithOneWarning) {
  MakeCatalogue(3);
  StartGame();
  // Opened before the first bad value and kept over the whole loop, so it can show that the
  // warning is not repeated.
  LogCapture log;
  // `INT_MIN` matters because subtracting 1 from it to get an index would overflow.
  for (const int stored : {0, -5, INT_MIN}) {
    SCOPED_TRACE(stored);
    AddOns::Prefs::SetUserLev(stored);
    // Drops the reports of the previous load, so the exact match below sees those of this one.
    rec.Clear();
    SceneManager::LoadScene(0);
    game().StepFrames(2);
    EXPECT_EQ(levels().currentLevelPrefab(), 0);
    EXPECT_THAT(Events(),
                ElementsAre(R"({"event_name":"level_start","parameters":{"id":0,"level_number":1}})"));
    EXPECT_EQ(AddOns::Prefs::UserLev(), 1);
  }
  // Said once in the run, however often it is read.
  EXPECT_EQ(log.CountContaining("is below 1"), 1) << log.Dump();
  EXPECT_TRUE(log.Contains("Saved level 0 is below 1; playing level 1")) << log.Dump();
}

TEST_F(LevelFlowTest, TheLastLevelNumberStaysTheLast) {
  MakeCatalogue(3);
  StartGame();
  // The first value can still advance by one; the second cannot, as adding 1 to `INT_MAX` would
  // overflow, so the number stays put.
  for (const int stored : {INT_MAX - 1, INT_MAX}) {
    AddOns::Prefs::SetUserLev(stored);
    levels().LoadNextLevel();
    EXPECT_EQ(AddOns::Prefs::UserLev(), INT_MAX);
    EXPECT_EQ(levels().currentLevelPrefab(), (INT_MAX - 1) % 3);
  }
  AddOns::Prefs::SetUserLev(INT_MAX);
  levels().StartLevelPlay();
  levels().LevelCompleted(2);
  // Completion advances the saved number as well, so it has to keep the same upper limit.
  EXPECT_EQ(AddOns::Prefs::UserLev(), INT_MAX);
}

TEST_F(LevelFlowTest, TheFirstFrameAssemblesTheSavedLevelAndReportsItsStart) {
  MakeCatalogue(3);
  StartGame();
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_EQ(levels().currentLevelState, LevelState::ToBeStarted);
  EXPECT_EQ(GameManager::MainCamera(), Camera::main());
  // `id` is the catalogue index and `level_number` the player's number, hence 0 and 1 for the same
  // level.
  EXPECT_THAT(Events(),
              ElementsAre(R"({"event_name":"level_start","parameters":{"id":0,"level_number":1}})"));
  EXPECT_THAT(Progressions(), ElementsAre(R"({"status":"start","progression01":"0","progression02":"1"})"));
}

TEST_F(LevelFlowTest, ACompletionReportsTheLevelPlayedThenAdvancesTheSavedLevel) {
  MakeCatalogue(3);
  StartGame({}, 0.1f);
  game().StepFrames(36, 0.1f);  // the scene has run 3.7 s of game time
  levels().StartLevelPlay();
  session().StartGameplay();
  EXPECT_TRUE(gun().canFire);
  EXPECT_EQ(levels().currentLevelState, LevelState::InPlay);
  // Despite its name this holds the scene time at which play started, not a duration.
  EXPECT_NEAR(levels().levelPlayTime(), 3.7f, 1e-4f);
  game().StepFrames(87, 0.1f);  // 12.4 s
  // The result below depends on the clock standing between 12 and 13 s, so the test stops here if
  // the steps did not add up.
  ASSERT_NEAR(Time::timeSinceLevelLoad(), 12.4f, 1e-4f);
  rec.Clear();
  levels().LevelCompleted(5);

  EXPECT_EQ(levels().currentLevelState, LevelState::Ended);
  EXPECT_FALSE(gun().canFire);
  // 12 whole seconds minus the exact start time.
  const float timeTaken = 12.0f - levels().levelPlayTime();
  // The end time is cut to whole seconds but the start is not: 12 - 3.7 = 8.3, where the uncut
  // clock would give 12.4 - 3.7 = 8.7.
  EXPECT_FLOAT_EQ(timeTaken, 8.3f);
  EXPECT_THAT(
      Events(),
      ElementsAre(
          R"({"event_name":"level_completed","parameters":{"id":0,"level_number":1,"time_taken":8.3}})"));
  EXPECT_THAT(
      Progressions(),
      ElementsAre(R"({"status":"complete","progression01":"0","progression02":"1","progression03":"8.3"})"));
  // The report above still says level 1, so the number must be saved after reporting.
  EXPECT_EQ(AddOns::Prefs::UserLev(), 2);

  // The next scene load plays the next catalogue entry.
  SceneManager::LoadScene(0);
  game().StepFrames(2);
  EXPECT_EQ(levels().currentLevelPrefab(), 1);
}

TEST_F(LevelFlowTest, OnlyTheFirstCompletionOfALevelInPlayCounts) {
  MakeCatalogue(3);
  StartGame();
  levels().LevelCompleted(2);  // before play: a stray hit
  levels().StartLevelPlay();
  levels().LevelCompleted(3);
  levels().LevelCompleted(4);  // a second bullet on another multiplier block
  // Three calls, one advance: from 1 to 2. If each had counted, the saved number would be 4.
  EXPECT_EQ(AddOns::Prefs::UserLev(), 2);
  int completions = 0;
  for (const std::string& e : Events()) completions += e.find("level_completed") != std::string::npos;
  EXPECT_EQ(completions, 1);
}

TEST_F(LevelFlowTest, FailureReportsTheLevelAndKeepsTheSavedNumber) {
  MakeCatalogue(3);
  StartGame();
  // Level 2 is used so that `id` and `level_number` are 1 and 2, and a report stuck on the first
  // level would be noticed.
  AddOns::Prefs::SetUserLev(2);
  levels().LoadCurrentLevel();
  rec.Clear();
  levels().StartLevelPlay();
  levels().LevelFailed();
  EXPECT_EQ(levels().currentLevelState, LevelState::Failed);
  EXPECT_THAT(Events(),
              ElementsAre(R"({"event_name":"level_failed","parameters":{"id":1,"level_number":2}})"));
  EXPECT_THAT(Progressions(), ElementsAre(R"({"status":"fail","progression01":"1","progression02":"2"})"));
  EXPECT_EQ(AddOns::Prefs::UserLev(), 2);
}

TEST_F(LevelFlowTest, WithoutTheAnalyticsFacadeOnlyTheProgressionEventsAreLeftOut) {
  MakeCatalogue(2);
  SceneOptions options;
  options.analytics = false;
  StartGame(options);
  levels().StartLevelPlay();
  levels().LevelCompleted(2);
  // The two are the start and the completion, which go through the event handler and do not need
  // the facade.
  EXPECT_EQ(Events().size(), 2u);
  EXPECT_THAT(Progressions(), IsEmpty());
}

TEST_F(LevelFlowTest, TheTimeTakenTextFollowsTheUsersLocale) {
  MakeCatalogue(1);
  StartGame({}, 0.1f);
  game().StepFrames(36, 0.1f);
  levels().StartLevelPlay();
  game().StepFrames(87, 0.1f);
  // Set before the completion, because the text is formatted at that moment; the timing is that of
  // the 8.3 s test, so just the decimal sign differs.
  ScopedUserLocale french("fr_FR.UTF-8");
  rec.Clear();
  levels().LevelCompleted(2);
  EXPECT_THAT(
      Progressions(),
      ElementsAre(R"({"status":"complete","progression01":"0","progression02":"1","progression03":"8,3"})"));
}

}  // namespace
}  // namespace kb::test
