// Rewarded videos: one requester answered once, the outcome rule, the 25 s threshold, the button
// lock-out and the reload rule.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "ads_fixture.h"

namespace kb::test {
namespace {

using Rewarded = AdsTest;

// What one requester heard.
struct Answers {
  std::vector<bool> heard;
  std::function<void(bool)> Callback() {
    return [this](bool earned) { heard.push_back(earned); };
  }
};

TEST_F(Rewarded, TwoRequestsInARowAnswerOnlyTheSecond) {
  AdsManager& ads = SpawnReady();
  Answers first, second;
  ads.ShowRewardedAd(first.Callback());
  ads.ShowRewardedAd(second.Callback());
  game.StepRealSeconds(31.0f);
  EXPECT_TRUE(first.heard.empty());
  EXPECT_EQ(second.heard, std::vector<bool>{true});
  EXPECT_EQ(network->CountCalls(Call("ShowRewardedAd", kRewardedUnit)), 1) << "the pending show was replaced";
}

TEST_F(Rewarded, RewardThenCloseAnswersTrueOnceAndTheCloseStillReports) {
  AdsManager& ads = SpawnReady(30);
  Answers answers;
  ads.ShowRewardedAd(answers.Callback());
  const int loads = network->CountCalls(Call("LoadRewardedAd", kRewardedUnit));
  game.StepRealSeconds(29.0f);
  ads.ReduceAdTimer();
  game.StepRealSeconds(2.0f);  // the reward at 30 s, then the close
  EXPECT_EQ(answers.heard, std::vector<bool>{true});
  EXPECT_NEAR(ads.adsGapTimer(), 29.0f, 0.1f) << "the close, a second ago, restarted the gap";
  // The grant's load request is still pending when the close asks again: one load goes out.
  EXPECT_EQ(network->CountCalls(Call("LoadRewardedAd", kRewardedUnit)), loads + 1);
  std::vector<std::string> actions;
  for (const Json& e : rec.Calls(Service::GameAnalytics, "ad_event")) actions.push_back(e["action"]);
  EXPECT_EQ(actions, (std::vector<std::string>{"reward_received", "show"}));
  const auto show = rec.Calls(Service::GameAnalytics, "ad_event").back();
  EXPECT_TRUE(show.contains("duration")) << "the close sends the video's duration";
  EXPECT_EQ(CustomEvents("ads_rewarded_shown").size(), 1u);
  EXPECT_EQ(CountDesignEvents("ads_rewarded_shown"), 1);
  EXPECT_EQ(AttributionEvents(),
            (std::vector<std::string>{"Ads_Impression", "Ad_Watched", "rewarded_video_watched"}));
  EXPECT_EQ(game.log().CountContaining("RewardedAd event received for EarnedReward"), 1);
  EXPECT_EQ(game.log().CountContaining("RewardedAd Dismissed event received"), 1);
}

struct CloseCase {
  const char* name;
  int quarterSeconds;  // after the request, in frames of a quarter second (exact in binary)
  bool earned;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class EarlyClose : public AdsTest, public ::testing::WithParamInterface<CloseCase> {};

// Closed without a grant: true only after more than 25 s of real time since the request.
TEST_P(EarlyClose, AnswersByTheTimeSinceTheRequest) {
  constexpr float kQuarter = 0.25f;
  network->settings().rewarded.adLengthSeconds = 40.0f;
  AdsManager& ads = Spawn();
  game.StepFrames(8, kQuarter);
  ASSERT_TRUE(ads.IsVideoLoaded());
  Answers answers;
  ads.ShowRewardedAd(answers.Callback());
  // The close is taken at the next frame's drain: ask for it one frame early.
  game.StepFrames(GetParam().quarterSeconds - 1, kQuarter);
  network->CloseOverlay();
  game.StepFrames(1, kQuarter);
  EXPECT_EQ(answers.heard, std::vector<bool>{GetParam().earned});
  EXPECT_EQ(Time::realtimeSinceStartup() - ads.rewardedStartShowTime, kQuarter * GetParam().quarterSeconds);
}

INSTANTIATE_TEST_SUITE_P(Rewarded, EarlyClose,
                         ::testing::Values(CloseCase{"At10s", 40, false}, CloseCase{"At25s", 100, false},
                                           CloseCase{"At25AndAHalf", 102, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Rewarded, NoVideoReadyAnswersFalseAtOnceAndLoads) {
  network->settings().rewarded.fillRate = 0.0f;
  AdsManager& ads = Spawn(30);
  game.StepRealSeconds(1.5f);
  ads.ReduceAdTimer();
  Answers answers;
  rec.Clear();
  const int loads = network->CountCalls(Call("LoadRewardedAd", kRewardedUnit));
  ads.ShowRewardedAd(answers.Callback());
  EXPECT_EQ(answers.heard, std::vector<bool>{false});
  EXPECT_EQ(ads.adsGapTimer(), 30.0f) << "every request restarts the gap";
  const auto failed = rec.Calls(Service::GameAnalytics, "ad_event");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0]["action"], "failed_show");
  game.StepFrames(1);
  EXPECT_EQ(network->CountCalls(Call("LoadRewardedAd", kRewardedUnit)), loads + 1);
}

// Decided for this game: a requester is always answered, also before the service is up.
TEST_F(Rewarded, ARequestBeforeTheServiceIsUpIsAnsweredFalse) {
  AdsManager& ads = Spawn();
  game.StepFrames(2);
  Answers answers;
  ads.ShowRewardedAd(answers.Callback());
  EXPECT_EQ(answers.heard, std::vector<bool>{false});
  EXPECT_FALSE(ads.Callback) << "nothing is held for later";
  game.StepRealSeconds(40.0f);
  EXPECT_EQ(answers.heard.size(), 1u);
}

TEST_F(Rewarded, AFailedDisplayAnswersFalseAndLogsAlwaysWithoutReloading) {
  AdsManager& ads = SpawnReady();
  ads.DebugLog = false;
  network->FailNextShow(-4205);
  Answers answers;
  const int loads = network->CountCalls(Call("LoadRewardedAd", kRewardedUnit));
  ads.ShowRewardedAd(answers.Callback());
  game.StepFrames(3);
  EXPECT_EQ(answers.heard, std::vector<bool>{false});
  EXPECT_EQ(game.log().CountContaining("RewardedAd Failed ToShow with error code-4205"), 1);
  EXPECT_EQ(network->CountCalls(Call("LoadRewardedAd", kRewardedUnit)), loads);
}

TEST_F(Rewarded, AFailedLoadAnswersAHeldRequestAndRetriesThreeTimes) {
  AdsManager& ads = SpawnReady();
  network->settings().rewarded.fillRate = 0.0f;
  network->settings().rewarded.loadErrorCodes = {-1001};
  network->FailNextShow(-4205);
  Answers answers;
  ads.ShowRewardedAd(answers.Callback());
  game.StepFrames(3);                      // failed display: false; no reload from there
  ads.ShowRewardedAd(answers.Callback());  // nothing ready now: false, and a load
  game.StepRealSeconds(30.0f);
  EXPECT_EQ(answers.heard, (std::vector<bool>{false, false}));
  EXPECT_EQ(ads.rewardRequestTime, 3);
  EXPECT_EQ(ads.rewardedError, "-1001");
  EXPECT_EQ(game.log().CountContaining("Rewarded Failed ToReceive with error code-1001"), 4);
  EXPECT_EQ(network->CountCalls(Call("LoadRewardedAd", kRewardedUnit)), 1 + 1 + 3);
}

TEST_F(Rewarded, TheButtonCheckPausesForThreeSecondsAfterEveryRequest) {
  network->settings().rewarded.fillRate = 0.0f;  // also a request that finds nothing ready
  AdsManager& ads = SpawnReady();
  EXPECT_TRUE(AdsManager::CanCheckAdButtonAdAvailability);
  ads.ShowRewardedAd([](bool) {});
  EXPECT_FALSE(AdsManager::CanCheckAdButtonAdAvailability);
  game.StepSeconds(2.9f);
  EXPECT_FALSE(AdsManager::CanCheckAdButtonAdAvailability);
  game.StepSeconds(0.2f);
  EXPECT_TRUE(AdsManager::CanCheckAdButtonAdAvailability);
}

TEST_F(Rewarded, AvailabilityAsksTheService) {
  AdsManager& ads = Spawn();
  game.StepFrames(2);
  EXPECT_FALSE(AdsManager::RewardAdAvailable());
  EXPECT_FALSE(ads.IsVideoLoaded());
  game.StepRealSeconds(1.5f);
  EXPECT_TRUE(AdsManager::RewardAdAvailable());
  EXPECT_TRUE(ads.IsVideoLoaded());
}

}  // namespace
}  // namespace kb::test
