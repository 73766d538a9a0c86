/*
 * Exercises the analytics facade by calling it and comparing what the in-memory recorder then
 * holds, mostly as exact JSON text in call order. Event functions are static, so several tests
 * call them without spawning a facade, while the tests of the instance pointer and of the remote
 * switch spawn one and let its start-up run. The ad unit identifiers are static state shared with
 * the ad code, so the fixture has to clear them between tests. Timer and switch tests advance the
 * headless game's clock in fixed steps, and the order of those steps decides the result.
 */
#include <gmock/gmock.h>

#include <ostream>

#include "ads/AdsManager.h"
#include "analytics/Analytics.h"
#include "analytics_fixture.h"
#include "platform/prefs.h"

namespace kb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Matching covers the whole text and respects case: "No fill" gives NoFill, while "No Fill" and
// "No fill " with its trailing space both give Unknown. The network error is the one category here
// with two accepted spellings. A number, an empty text and a missing text end as Unknown too.
TEST(GetLatestAdError, MapsExactTextsOnly) {
  struct Case {
    std::optional<std::string> text;
    GAAdError category;
  };
  const Case cases[] = {
      {"Internal error", GAAdError::InternalError},
      {"No fill", GAAdError::NoFill},
      {"Invalid request", GAAdError::InvalidRequest},
      {"Network error", GAAdError::Offline},
      {"Network Error", GAAdError::Offline},
      {"network error", GAAdError::Unknown},
      {"NETWORK ERROR", GAAdError::Unknown},
      {"No Fill", GAAdError::Unknown},
      {"internal error", GAAdError::Unknown},
      {"No fill ", GAAdError::Unknown},
      {"204", GAAdError::Unknown},
      {"", GAAdError::Unknown},
      {std::nullopt, GAAdError::Unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Analytics::GetLatestAdError(c.text), c.category) << c.text.value_or("<missing>");
}

class FacadeTest : public AnalyticsTest {
 protected:
  // The identifiers are static and outlive the fixture, so a leftover "rw-9" would turn the "[]"
  // that another test expects for an unset rewarded identifier into "[rw-9]".
  void TearDown() override {
    AdsManager::BannerAdUnitId.reset();
    AdsManager::InterstitialAdUnitId.reset();
    AdsManager::RewardedAdUnitId.reset();
  }
};

TEST_F(FacadeTest, InstanceIsPresentWhileTheComponentLives) {
  EXPECT_EQ(Analytics::inst, nullptr);
  Analytics& facade = Spawn<Analytics>("Analytics");
  EXPECT_EQ(Analytics::inst, &facade);
  EXPECT_THAT(Dumps(Service::GameAnalytics, "initialize"),
              ElementsAre(R"({"operation":"initialize","game_key":"reco****","secret_key":"reco****"})"));

  // The newest facade takes over the static pointer, although the older one still exists.
  Analytics& newer = Spawn<Analytics>("Analytics (reloaded)");
  EXPECT_EQ(Analytics::inst, &newer);
  // One initialize call comes from each facade, so a reload repeats it.
  EXPECT_EQ(rec.Calls(Service::GameAnalytics, "initialize").size(), 2u);
  // Immediate destruction lets the pointer be checked without stepping a frame. A facade may clear
  // the pointer just when it still refers to itself; clearing it regardless would lose the newer
  // one here.
  Object::DestroyImmediate(facade.gameObject());
  EXPECT_EQ(Analytics::inst, &newer) << "the older facade going leaves the newer one in place";
  Object::DestroyImmediate(newer.gameObject());
  EXPECT_EQ(Analytics::inst, nullptr);
}

// No facade is spawned, so these calls must reach the service without an instance. The form with
// two texts leaves progression03 out of the JSON altogether, while an empty text stays in as "".
TEST_F(FacadeTest, ProgressionAndDesignEventsPassTheirTextsThrough) {
  Analytics::GA_ProgStart("0", "1");
  Analytics::GA_ProgComplete("3", "4");
  Analytics::GA_ProgComplete("3", "4", "8.3");
  Analytics::GA_ProgFailed("", "12");
  Analytics::GA_DesignEvent("ads_interstitial_shown");
  EXPECT_THAT(
      Dumps(Service::GameAnalytics, "progression_event"),
      ElementsAre(
          R"({"operation":"progression_event","status":"start","progression01":"0","progression02":"1"})",
          R"({"operation":"progression_event","status":"complete","progression01":"3","progression02":"4"})",
          R"({"operation":"progression_event","status":"complete","progression01":"3","progression02":"4","progression03":"8.3"})",
          R"({"operation":"progression_event","status":"fail","progression01":"","progression02":"12"})"));
  EXPECT_THAT(Dumps(Service::GameAnalytics, "design_event"),
              ElementsAre(R"({"operation":"design_event","event_id":"ads_interstitial_shown"})"));
}

TEST_F(FacadeTest, AdEventsNameTheNetworkAndTheBracketedPlacementReadAtEachCall) {
  AdsManager::BannerAdUnitId = "ban-1";
  // An empty identifier and one that was never set give the same placement, "[]".
  AdsManager::InterstitialAdUnitId = "";
  Analytics::AdShow_Banner();
  Analytics::AdClicked_Banner();
  // The failure text passes through the same mapping as GetLatestAdError: "No fill" is sent as
  // no_fill, "Network Error" below as offline, and "3" matches nothing and is sent as unknown.
  Analytics::AdFailed_Banner("No fill");
  Analytics::AdShow_Inter();
  Analytics::AdClicked_Inter();
  Analytics::AdFailed_Inter("Network Error");
  Analytics::AdShow_Video();  // no rewarded identifier yet
  // Set between two rewarded calls on purpose: the show before it carries "[]" and the reward
  // after it "[rw-9]", which a placement cached at the first call would fail.
  AdsManager::RewardedAdUnitId = "rw-9";
  Analytics::Ad_RewardReceived();
  Analytics::AdFailed_Reward("3");
  EXPECT_THAT(
      Dumps(Service::GameAnalytics, "ad_event"),
      ElementsAre(
          R"({"operation":"ad_event","action":"show","ad_type":"banner","ad_sdk_name":"admob","ad_placement":"[ban-1]"})",
          R"({"operation":"ad_event","action":"clicked","ad_type":"banner","ad_sdk_name":"admob","ad_placement":"[ban-1]"})",
          R"({"operation":"ad_event","action":"failed_show","ad_type":"banner","ad_sdk_name":"admob","ad_placement":"[ban-1]","no_ad_reason":"no_fill"})",
          R"({"operation":"ad_event","action":"show","ad_type":"interstitial","ad_sdk_name":"admob","ad_placement":"[]"})",
          R"({"operation":"ad_event","action":"clicked","ad_type":"interstitial","ad_sdk_name":"admob","ad_placement":"[]"})",
          R"({"operation":"ad_event","action":"failed_show","ad_type":"interstitial","ad_sdk_name":"admob","ad_placement":"[]","no_ad_reason":"offline"})",
          R"({"operation":"ad_event","action":"show","ad_type":"rewarded_video","ad_sdk_name":"admob","ad_placement":"[]"})",
          R"({"operation":"ad_event","action":"reward_received","ad_type":"rewarded_video","ad_sdk_name":"admob","ad_placement":"[rw-9]"})",
          R"({"operation":"ad_event","action":"failed_show","ad_type":"rewarded_video","ad_sdk_name":"admob","ad_placement":"[rw-9]","no_ad_reason":"unknown"})"));
}

TEST_F(FacadeTest, RewardedVideoTimerIsKeyedByThePlacementAndItsTimeTravelsWithTheShow) {
  AdsManager::RewardedAdUnitId = "rw-9";
  // The timer needs the identifier set beforehand, because the bracketed placement is its key; a
  // change between start and stop would address another timer.
  Analytics::Ad_VideoTimerStart();
  game.StepRealSeconds(1.0f);
  Analytics::Ad_VideoTimerPause();
  game.StepRealSeconds(5.0f);  // paused: not counted
  Analytics::Ad_VideoTimerResume();
  game.StepRealSeconds(0.5f);
  // One call gives two records: the timer is stopped first, then the show event is sent with the
  // time that the stop returned.
  Analytics::AdShow_VideoWithTime();

  const std::vector<Json> calls = rec.Calls(Service::GameAnalytics);
  std::vector<std::string> ops;
  for (const Json& c : calls) ops.push_back(c["operation"]);
  EXPECT_THAT(ops, ElementsAre("start_timer", "pause_timer", "resume_timer", "stop_timer", "ad_event"));
  // The first four records are the timer operations; the fifth is the ad event, which has a
  // placement instead of a key.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(calls[i]["key"], "[rw-9]");
  const int64_t elapsed = calls[3]["result"];
  // Running time is 1.0 s + 0.5 s = 1500 ms, with 50 ms of tolerance either way. Counting the
  // pause would give about 6500 ms.
  EXPECT_NEAR(static_cast<double>(elapsed), 1500.0, 50.0);
  // Compared exactly, since the event must carry the stopped timer's own result and not a second
  // measurement.
  EXPECT_EQ(calls[4]["duration"], elapsed);
  EXPECT_EQ(calls[4]["ad_placement"], "[rw-9]");
  EXPECT_EQ(calls[4]["action"], "show");
}

// The "CrossPromo" switch, read 3 s of game time after the facade's first frame.
struct CrossPromoCase {
  // Also used as the generated test's name, so it must be unique and made of characters that
  // GoogleTest accepts there.
  const char* name;
  bool ready;
  // The remote values by key; an object without "CrossPromo" makes the service answer with the
  // caller's default.
  Json values;
  std::optional<int> stored;  // "CrossPromoIsOn" afterwards (it starts at 7)
  bool read;                  // the remote value was asked for
};

// GoogleTest finds this by argument-dependent lookup and shows the name in its messages instead of
// a dump of the struct's bytes.
void PrintTo(const CrossPromoCase& c, std::ostream* os) {
  *os << c.name;
}

class CrossPromoTest : public AnalyticsTest, public ::testing::WithParamInterface<CrossPromoCase> {};

// Each case goes through the same timeline: nothing may happen before 3 s, one attempt happens
// just after, and none follows. Configuration that is not ready still counts as the attempt, but
// the value is then neither read nor stored.
TEST_P(CrossPromoTest, StoresTheSwitchOnceTheConfigurationIsReady) {
  const CrossPromoCase& c = GetParam();
  rec.gameAnalytics().SetRemoteConfigs(c.ready, c.values);
  // The switch is stored as 0 or 1, so a 7 found afterwards proves that nothing was written.
  PrefsStore::Instance().SetInt("CrossPromoIsOn", 7);
  Spawn<Analytics>("Analytics");
  game.StepFrames(1);  // first frame: the switch is scheduled
  game.StepSeconds(2.9f);
  EXPECT_FALSE(game.log().Contains("RemoteConfig invoke called")) << "too early";
  EXPECT_THAT(rec.Calls(Service::GameAnalytics, "on_remote_configs_updated"), IsEmpty());
  // 2.9 s + 0.2 s = 3.1 s since the first frame, just past the 3 s delay.
  game.StepSeconds(0.2f);

  EXPECT_EQ(game.log().CountContaining("RemoteConfig invoke called"), 1);
  EXPECT_EQ(rec.Calls(Service::GameAnalytics, "on_remote_configs_updated").size(), 1u);
  const auto reads = rec.Calls(Service::GameAnalytics, "get_remote_configs_value_as_string");
  // Fatal on a mismatch, because the first read is indexed below.
  ASSERT_EQ(reads.size(), c.read ? 1u : 0u);
  if (c.read) {
    EXPECT_EQ(reads[0]["key"], "CrossPromo");
    EXPECT_EQ(reads[0]["default_value"], "off");
  }
  // Without an expected value the 7 must still be there; the -1 would reveal a deleted key.
  EXPECT_EQ(PrefsStore::Instance().GetInt("CrossPromoIsOn", -1), c.stored.value_or(7));

  game.StepSeconds(10.0f);
  EXPECT_EQ(game.log().CountContaining("RemoteConfig invoke called"), 1) << "no retry, no repeat";
}

// Exactly "on" stores 1, and other non-empty texts store 0, "ON" included. An empty value is read
// but leaves the stored switch alone, unlike an absent key, which yields "off" and so stores 0.
INSTANTIATE_TEST_SUITE_P(
    Values, CrossPromoTest,
    ::testing::Values(CrossPromoCase{"on", true, Json{{"CrossPromo", "on"}}, 1, true},
                      CrossPromoCase{"capitals", true, Json{{"CrossPromo", "ON"}}, 0, true},
                      CrossPromoCase{"off", true, Json{{"CrossPromo", "off"}}, 0, true},
                      CrossPromoCase{"absent", true, Json::object(), 0, true},  // the default "off"
                      CrossPromoCase{"empty", true, Json{{"CrossPromo", ""}}, std::nullopt, true},
                      CrossPromoCase{"notReady", false, Json{{"CrossPromo", "on"}}, std::nullopt, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The delay runs on scaled game time: five real seconds at scale 0 add nothing to it, so the key
// is still missing. Once the scale is back at 1, another 3.1 s completes the wait and stores 1.
TEST_F(AnalyticsTest, CrossPromoSwitchWaitsWhileTheGameIsPaused) {
  rec.gameAnalytics().SetRemoteConfigs(true, Json{{"CrossPromo", "on"}});
  Spawn<Analytics>("Analytics");
  game.StepFrames(1);
  Time::SetTimeScale(0.0f);
  game.StepRealSeconds(5.0f);
  EXPECT_FALSE(PrefsStore::Instance().HasKey("CrossPromoIsOn"));
  Time::SetTimeScale(1.0f);
  game.StepSeconds(3.1f);
  EXPECT_EQ(PrefsStore::Instance().GetInt("CrossPromoIsOn", -1), 1);
}

}  // namespace
}  // namespace kb::test
