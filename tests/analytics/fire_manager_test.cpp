/*
 * Checks the manager that drives the mobile analytics service: its asynchronous start-up, its
 * level and custom events, and its milestone counters. Start-up begins with a dependency check
 * that completes on another thread, so those tests poll the log for a known line before they
 * compare recorded calls. The event tests call the manager directly after spawning it and step no
 * frames. Milestone counts live in the preferences store, which lets a test begin just below a
 * threshold instead of repeating a call a hundred times.
 */
#include <gmock/gmock.h>

#include <ostream>
#include <thread>

#include "analytics/FireManager.h"
#include "analytics_fixture.h"
#include "platform/prefs.h"

namespace kb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds the polling needed for work that finishes on another thread, and a view of the sent events
// without the service's other operations.
class FireManagerTest : public AnalyticsTest {
 protected:
  // Steps frames until the worker's continuation has logged `line` (or gives up after 5 s).
  bool WaitForLog(const std::string& line) {
    // 500 rounds with a 10 ms sleep make up the 5 s. The sleep gives the worker real time to run,
    // and the loop ends as soon as the line is there.
    for (int i = 0; i < 500 && !game.log().Contains(line); ++i) {
      game.StepFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked again after the loop, so a line written during the last round still counts.
    return game.log().Contains(line);
  }
  std::vector<std::string> Events() const { return Dumps(Service::MobileAnalytics, "log_event"); }
};

TEST_F(FireManagerTest, StartUpEnablesCollectionSetsTheSignUpMethodAndLogsInFromAWorker) {
  Spawn<FireManager>("FireManager");
  game.StepFrames(1);
  // This is the last of the three start-up lines, so the earlier steps have run once it appears.
  // Fatal with a log dump, because comparing a half-finished start-up would only confuse.
  ASSERT_TRUE(WaitForLog("Set user properties===>")) << game.log().Dump();

  std::vector<std::string> calls;
  for (const Json& c : rec.Calls(Service::MobileAnalytics)) calls.push_back(c.dump());
  // The whole sequence is fixed: the service instance is not fetched until the check has reported
  // Available, and collection is enabled before the user property and the login event are sent.
  EXPECT_THAT(calls,
              ElementsAre(R"({"operation":"check_and_fix_dependencies_async"})",
                          R"({"operation":"dependency_check_completed","status":"Available"})",
                          R"({"operation":"default_instance"})",
                          R"({"operation":"set_analytics_collection_enabled","enabled":true})",
                          R"({"operation":"set_user_property","name":"sign_up_method","value":"Google"})",
                          R"({"operation":"log_event","name":"login"})"));

  std::vector<std::string> lines;
  // The arrow picks out the manager's own lines, so other log output does not disturb the
  // comparison.
  for (const LogLine& l : game.log().lines())
    if (l.text.find("===>") != std::string::npos) lines.push_back(l.text);
  EXPECT_THAT(lines, ElementsAre("All Firebase dependencies resolved===>", "Enabling firebase Analytics===>",
                                 "Set user properties===>"));
}

// Tests the recording service itself, on which the start-up tests rely: its callback must run on a
// different thread from the caller's.
TEST_F(FireManagerTest, DependencyCheckCompletesOffTheMainThread) {
  std::thread::id completedOn;
  std::atomic<bool> done{false};
  rec.mobileAnalytics().CheckAndFixDependenciesAsync([&](DependencyStatus) {
    completedOn = std::this_thread::get_id();
    // Set after the thread id: once the main thread reads true from the atomic flag, it also sees
    // the id written before it.
    done = true;
  });
  // No frames are stepped, so the completion cannot depend on the game loop. The wait gives up
  // after about 5 s.
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(done);
  EXPECT_NE(completedOn, std::this_thread::get_id());
}

TEST_F(FireManagerTest, UnavailableDependenciesLogOneErrorWithTheStatusAndNothingMore) {
  // Must come before the manager's start-up, which runs the check and receives this status.
  rec.mobileAnalytics().SetDependencyStatus(DependencyStatus::UnavailableMissing);
  Spawn<FireManager>("FireManager");
  game.StepFrames(1);
  ASSERT_TRUE(WaitForLog("Could not resolve")) << game.log().Dump();
  // Extra frames give any unwanted follow-up the chance to show before the calls and errors are
  // counted.
  game.StepFrames(5);
  const auto errors = game.log().lines(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, "Could not resolve all Firebase dependencies===>UnavailableMissing");
  EXPECT_EQ(rec.Calls(Service::MobileAnalytics).size(), 2u) << "the check and its completion only";
  EXPECT_FALSE(game.log().Contains("Enabling firebase Analytics===>"));
}

TEST_F(FireManagerTest, LevelEventsUseThePredefinedNames) {
  FireManager& fire = Spawn<FireManager>("FireManager");
  // An empty parameter name and an omitted one both fall back to "level"; a given name such as
  // "endless" replaces the key, while the number stays its value.
  fire.LevelStart(3, "");
  fire.LevelStart(3);
  fire.LevelStart(3, "endless");
  fire.LevelUp(4);
  fire.LevelEnd(5);
  fire.LoginEvent();
  // 0.25 has an exact binary form, so the float prints without extra digits.
  fire.CustomEvent("progress", "percent_done", 0.25f);
  EXPECT_THAT(
      Events(),
      ElementsAre(R"({"operation":"log_event","name":"level_start","parameters":{"level":3}})",
                  R"({"operation":"log_event","name":"level_start","parameters":{"level":3}})",
                  R"({"operation":"log_event","name":"level_start","parameters":{"endless":3}})",
                  R"({"operation":"log_event","name":"level_up","parameters":{"level":4}})",
                  R"({"operation":"log_event","name":"level_end","parameters":{"level":5}})",
                  R"({"operation":"log_event","name":"login"})",
                  R"({"operation":"log_event","name":"progress","parameters":{"percent_done":0.25}})"));
  EXPECT_FALSE(game.log().Contains("CustomEvent===>")) << "the form with a number writes no line";
}

// The service's complaint about an empty name must not escape the manager, or the test would end
// at the first empty call. Both forms of CustomEvent catch it and log it with the "Fire===>"
// prefix, hence the count of 2.
TEST_F(FireManagerTest, CustomEventLogsItsNameAndCatchesTheServicesError) {
  FireManager& fire = Spawn<FireManager>("FireManager");
  fire.CustomEvent("tutorial_done");
  fire.CustomEvent("");
  fire.CustomEvent("", "percent", 1.0f);
  EXPECT_EQ(game.log().CountContaining("CustomEvent===>tutorial_done"), 1);
  EXPECT_EQ(game.log().CountContaining("Fire===>event name is empty"), 2) << game.log().Dump();
}

TEST_F(FireManagerTest, TestEventsWritesElevenCustomEventLines) {
  Spawn<FireManager>("FireManager").TestEvents();
  std::vector<std::string> lines;
  // rfind with position 0 tests for a prefix, and 15 is the length of "CustomEvent===>", so what
  // remains is the event name.
  for (const LogLine& l : game.log().lines())
    if (l.text.rfind("CustomEvent===>", 0) == 0) lines.push_back(l.text.substr(15));
  EXPECT_THAT(lines,
              ElementsAre("LevelsCompleted_10", "LevelsCompleted_25", "LevelsCompleted_100",
                          "InterstitalAds_10", "InterstitalAds_25", "InterstitalAds_50", "InterstitalAds_100",
                          "RewardedAds_10", "RewardedAds_25", "RewardedAds_50", "RewardedAds_100"));
  // 3 level events + 4 interstitial + 4 rewarded = 11, since the levels have no event for 50.
  EXPECT_EQ(rec.Calls(Service::MobileAnalytics, "log_event").size(), 11u);
}

// Which calls of a milestone step (1-based, over the installation's life) sent which event.
struct MilestoneCase {
  const char* name;
  // A pointer to the member function under test, so one test body can serve all three counters.
  void (FireManager::*step)();
  // The preferences key that this step increments; a wrong key would leave the preset count
  // without effect.
  const char* counter;
  // Pairs of occurrence and event name, in the order in which they are sent.
  std::vector<std::pair<int, std::string>> sent;
};

void PrintTo(const MilestoneCase& c, std::ostream* os) {
  *os << c.name;
}

class MilestoneTest : public FireManagerTest, public ::testing::WithParamInterface<MilestoneCase> {};

TEST_P(MilestoneTest, MarksThe10th25th50thAnd100thOccurrence) {
  const MilestoneCase& c = GetParam();
  FireManager& fire = Spawn<FireManager>("FireManager");
  // Around each milestone: the call before it, the call itself and the one after (the stored
  // count carries on from earlier launches).
  std::vector<std::pair<int, std::string>> sent;
  for (int milestone : {10, 25, 50, 100}) {
    // Two below the milestone, so the three calls land on either side of it: for 10 the store
    // starts at 8 and the calls are the 9th, 10th and 11th.
    PrefsStore::Instance().SetInt(c.counter, milestone - 2);
    for (int call = milestone - 1; call <= milestone + 1; ++call) {
      // The size before the call shows whether the step sent anything; a growing list means that
      // its last event belongs to this call.
      const size_t before = rec.Calls(Service::MobileAnalytics, "log_event").size();
      (fire.*c.step)();
      const auto events = rec.Calls(Service::MobileAnalytics, "log_event");
      if (events.size() > before) sent.emplace_back(call, events.back()["name"]);
    }
  }
  // Compares the full list, so an event at a neighbouring call, or one missing at a milestone,
  // fails as well.
  EXPECT_EQ(sent, c.sent);
  // The last round starts at 98 and adds three calls, giving 101: counting goes on after the final
  // milestone.
  EXPECT_EQ(PrefsStore::Instance().GetInt(c.counter, 0), 101);
}

// Levels have no entry for 50, so the test also demands silence at the 50th completed level.
INSTANTIATE_TEST_SUITE_P(Counters, MilestoneTest,
                         ::testing::Values(MilestoneCase{"levels",
                                                         &FireManager::LevelComplete,
                                                         "FireLvlCompleted",
                                                         {{10, "_10LevelsCompleted"},
                                                          {25, "_25LevelsCompleted"},
                                                          {100, "_100LevelsCompleted"}}},
                                           MilestoneCase{"interstitials",
                                                         &FireManager::InterSeen,
                                                         "FireInterAd",
                                                         {{10, "_10InterstitalAds"},
                                                          {25, "_25InterstitalAds"},
                                                          {50, "_50InterstitalAds"},
                                                          {100, "_100InterstitalAds"}}},
                                           MilestoneCase{"videos",
                                                         &FireManager::VideoSeen,
                                                         "FireVideoAd",
                                                         {{10, "_10RewardedAds"},
                                                          {25, "_25RewardedAds"},
                                                          {50, "_50RewardedAds"},
                                                          {100, "_100RewardedAds"}}}),
                         [](const auto& p) { return std::string(p.param.name); });

// The stored 9 becomes 10 with a single call on a new component, so the count must come from the
// store and not from a field that restarts at zero.
TEST_F(FireManagerTest, MilestoneCountSurvivesARestartOfTheComponent) {
  PrefsStore::Instance().SetInt("FireLvlCompleted", 9);  // nine levels in earlier launches
  Spawn<FireManager>("FireManager").LevelComplete();
  EXPECT_THAT(Events(), ElementsAre(R"({"operation":"log_event","name":"_10LevelsCompleted"})"));
  // Milestones also write the CustomEvent line, once per event sent.
  EXPECT_EQ(game.log().CountContaining("CustomEvent===>_10LevelsCompleted"), 1);
}

}  // namespace
}  // namespace kb::test
