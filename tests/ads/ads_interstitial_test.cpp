// Interstitial pacing: the gap timer, refused and unfilled requests, the automatic offer, the
// reload rule and what a closed interstitial reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads_fixture.h"
#include "support/dev_log_capture.h"

namespace kb::test {
namespace {

using Interstitials = AdsTest;

// Counts by the exact text "ShowInterstitial test-inter", so shows of other formats or units don't
// enter the number.
int Shows(const ads::SimulatedAdNetwork& network) {
  return network.CountCalls(Call("ShowInterstitial", kInterUnit));
}
int Loads(const ads::SimulatedAdNetwork& network) {
  return network.CountCalls(Call("LoadInterstitial", kInterUnit));
}

// The request records its "show" event inside the call, but the network sees the show only on the
// next frame. That is why the event is checked before any frame is stepped and the network call
// after one.
TEST_F(Interstitials, AllowedAndReadyShowsAndClosingReportsAndReloads) {
  SpawnReady();
  rec.Clear();
  AdsManager::PlayInterstitialAd();
  const auto shows = rec.Calls(Service::GameAnalytics, "ad_event");
  ASSERT_EQ(shows.size(), 1u) << "the show event goes at once";
  EXPECT_EQ(shows[0]["action"], "show");
  EXPECT_EQ(shows[0]["ad_placement"], std::string("[") + kInterUnit + "]");
  game.StepFrames(1);
  EXPECT_EQ(Shows(*network), 1);
  // Taken while the ad is still up, so the one extra load counted at the end can only come after
  // this point, from the close.
  const int loadsBefore = Loads(*network);
  // The fixture's interstitial runs 5 s and closes by itself; the extra half second lets the close
  // and its reload request go through.
  game.StepRealSeconds(5.5f);
  EXPECT_EQ(game.log().CountContaining("Interstitial ad is dismissed=>"), 1);
  EXPECT_EQ(
      CustomEvents("ads_interstitial_shown"),
      std::vector<std::string>{R"({"operation":"custom_event","event_name":"ads_interstitial_shown"})"});
  EXPECT_EQ(CountDesignEvents("ads_interstitial_shown"), 1);
  EXPECT_EQ(AttributionEvents(),
            (std::vector<std::string>{"Ads_Impression", "Ad_Watched", "interstitial_shown"}))
      << "the impression when it shows, the watch when it closes";
  EXPECT_EQ(AdsManager::inst->adsGapTimer(), 0.0f) << "a gap of 0 seconds";
  EXPECT_EQ(Loads(*network), loadsBefore + 1);
}

TEST_F(Interstitials, ARequestInTheGapIsRefusedAndPushesTheGapAFullLength) {
  AdsManager& ads = SpawnReady(30);
  game.StepSeconds(10.0f);
  // 30 s less the 10 s just stepped leaves at most about 20, clearly below the full length the
  // refusal is expected to put back.
  ASSERT_LT(ads.adsGapTimer(), 21.0f);
  AdsManager::PlayInterstitialAd();
  EXPECT_EQ(ads.adsGapTimer(), 30.0f);
  game.StepFrames(2);
  EXPECT_EQ(Shows(*network), 0);
  EXPECT_EQ(game.log().CountContaining("Blocking Interstitial Due To Following Reason(s)"), 1);
  EXPECT_EQ(game.log().CountContaining("Ads Gap is not over yet"), 1);
  EXPECT_EQ(game.log().CountContaining("Max is not initialized"), 0);
  EXPECT_EQ(game.log().CountContaining("interstitials blocked by code"), 0);
}

// Callers take the log's size before the action and pass it as `from`, so only lines written
// afterwards are compared.
std::vector<std::string> LoggedSince(HeadlessGame& game, size_t from) {
  std::vector<std::string> out;
  const auto lines = game.log().lines();
  for (size_t i = from; i < lines.size(); ++i) out.push_back(lines[i].text);
  return out;
}

// Each reason that applies, in order; missing connectivity gives the header line alone.
TEST_F(Interstitials, ARefusalLogsItsReasons) {
  const std::string header = "Blocking Interstitial Due To Following Reason(s)";
  Spawn(0, /*autoPlay=*/true);
  game.StepFrames(6);  // online, not yet initialised
  size_t from = game.log().lines().size();
  // The gap is 0 here, so the gap reason doesn't apply and the missing initialisation stands alone
  // under the header.
  AdsManager::PlayInterstitialAd();
  EXPECT_EQ(LoggedSince(game, from), (std::vector<std::string>{header, "Max is not initialized"}));

  game.StepRealSeconds(1.5f);
  // No frame is stepped until the flag is put back, so the periodic connectivity check can't
  // change it in between.
  AdsManager::isInternetAvailable = false;
  from = game.log().lines().size();
  AdsManager::PlayInterstitialAd();
  EXPECT_EQ(LoggedSince(game, from), std::vector<std::string>{header});
  AdsManager::isInternetAvailable = true;

  // Blocked by code between the automatic offer's scheduling and its run.
  AdsManager::inst->adsGapTime = 30;
  // The gap had to be raised from 0 first, because a gap of 0 never makes an automatic offer. The
  // timer drops to 2 and snaps to 0 after about 1.5 s, so 1.6 s is just enough to find the offer
  // scheduled.
  AdsManager::ReduceAdTimer();
  game.StepSeconds(1.6f);
  ASSERT_TRUE(AdsManager::inst->IsInvoking("ShowInterstitialAfterDelay"));
  AdsManager::interstitialAdsAllowed = false;
  from = game.log().lines().size();
  game.StepSeconds(5.0f);
  const auto logged = LoggedSince(game, from);
  // Other lines may be logged during the 5 s, so the header is searched for and the reason is read
  // from the line after it.
  const auto at = std::find(logged.begin(), logged.end(), header);
  ASSERT_NE(at, logged.end());
  ASSERT_NE(at + 1, logged.end());
  EXPECT_EQ(*(at + 1), "interstitials blocked by code");
  EXPECT_EQ(Shows(*network), 0);
}

TEST_F(Interstitials, AllowedButNoneReadyLeavesTheGapAndAsksForALoad) {
  // Set before spawning so that the very first load comes back empty too. SpawnReady can't be used
  // here, as it expects an interstitial to be ready.
  network->settings().interstitial.fillRate = 0.0f;
  AdsManager& ads = Spawn(30);
  game.StepRealSeconds(1.5f);
  AdsManager::ReduceAdTimer();
  // 1.2 s lies between the gap counting as over (about 1 s) and the timer snapping to 0 (about 1.5
  // s). The timer is then near 0.8, a value that would show up either a restart to 30 or a reset
  // to 0.
  game.StepSeconds(1.2f);
  ASSERT_TRUE(ads.AdsGapOver());
  const float gap = ads.adsGapTimer();
  // The first load failed at about 1 s and its reload is due 5 s later, so the next load counted
  // comes from the request and not from the retry.
  const int loads = Loads(*network);
  rec.Clear();
  AdsManager::PlayInterstitialAd();
  EXPECT_EQ(ads.adsGapTimer(), gap);
  const auto failed = rec.Calls(Service::GameAnalytics, "ad_event");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0]["action"], "failed_show");
  EXPECT_EQ(failed[0]["no_ad_reason"], "unknown") << "the kept error is the code as text, \"204\"";
  EXPECT_EQ(ads.interError, "204");
  game.StepFrames(1);
  EXPECT_EQ(Loads(*network), loads + 1);
  EXPECT_EQ(Shows(*network), 0);
}

TEST_F(Interstitials, AGapOfZeroNeverOffersByItself) {
  AdsManager& ads = SpawnReady(0, /*autoPlay=*/true);
  game.StepSeconds(20.0f);
  EXPECT_EQ(Shows(*network), 0);
  EXPECT_FALSE(ads.IsInvoking("ShowInterstitialAfterDelay"));
  EXPECT_TRUE(CustomEvents("ads_interstitial_shown").empty());
}

// Reduced to 2: over ~1 s later, snapped to 0 ~1.5 s later, offered by itself 5 s after that.
TEST_F(Interstitials, ReduceAdTimerTimings) {
  AdsManager& ads = SpawnReady(30, /*autoPlay=*/true);
  AdsManager::ReduceAdTimer();
  EXPECT_EQ(ads.adsGapTimer(), 2.0f);
  // The checks sit on both sides of each threshold: 0.95 and 1.05 s around the gap being over,
  // 1.45 and 1.55 s around the snap to 0.
  game.StepSeconds(0.95f);
  EXPECT_FALSE(ads.AdsGapOver());
  game.StepSeconds(0.1f);
  EXPECT_TRUE(ads.AdsGapOver());
  game.StepSeconds(0.4f);  // 1.45 s
  EXPECT_GT(ads.adsGapTimer(), 0.0f);
  game.StepSeconds(0.1f);  // 1.55 s
  EXPECT_EQ(ads.adsGapTimer(), 0.0f);
  EXPECT_TRUE(ads.IsInvoking("ShowInterstitialAfterDelay"));
  // The offer is due at about 1.5 + 5 = 6.5 s, so 6.35 s must show nothing and 6.65 s one ad.
  game.StepSeconds(4.8f);  // 6.35 s
  EXPECT_EQ(Shows(*network), 0);
  game.StepSeconds(0.3f);  // 6.65 s
  EXPECT_EQ(Shows(*network), 1);
}

TEST_F(Interstitials, ThreeReloadsFiveSecondsApartThenNone) {
  network->settings().interstitial.fillRate = 0.0f;
  AdsManager& ads = Spawn();
  // Four loads 5.5 s apart are done well before 20 s; the rest of the minute would reveal a fourth
  // reload.
  game.StepSeconds(60.0f);
  std::vector<double> loads;
  for (const auto& call : network->calls())
    if (call.text == Call("LoadInterstitial", kInterUnit)) loads.push_back(call.realTime);
  ASSERT_EQ(loads.size(), 4u) << "the first load and three reloads";
  for (size_t i = 1; i < loads.size(); ++i)
    EXPECT_NEAR(loads[i] - loads[i - 1], 0.5 + 5.0, 0.05) << "the load's latency, then 5 s";
  EXPECT_EQ(ads.interRequestTime, 3);
  // A successful load starts the count again.
  network->settings().interstitial.fillRate = 1.0f;
  // With the reloads used up, a request that finds nothing ready is what asks for a load again.
  // One second covers the deferred call and the 0.5 s latency.
  AdsManager::PlayInterstitialAd();
  game.StepSeconds(1.0f);
  EXPECT_EQ(ads.interRequestTime, 0);
}

TEST_F(Interstitials, AFailedDisplayReloadsLikeAFailedLoad) {
  AdsManager& ads = SpawnReady();
  network->FailNextShow(-4205);
  AdsManager::PlayInterstitialAd();
  // The show itself is deferred by a frame, so the failure can't be seen straight after the
  // request.
  game.StepFrames(2);
  EXPECT_EQ(ads.interRequestTime, 1);
  EXPECT_TRUE(ads.IsInvoking("LoadInterstitial"));
  EXPECT_EQ(ads.interError, "") << "the display error code is not kept";
}

// Each automatic offer sends "frequency" 1, 2, 3 over the run, even when it is refused.
TEST_F(Interstitials, EveryAutomaticOfferCountsItsFrequency) {
  SpawnReady(8, /*autoPlay=*/true);
  // Gap 8 s (snapped ~0.5 s early), offer 5 s later, ad 5 s long, then the gap again: offers at
  // about 13, 31 and 48 s, closes 5 s after each.
  game.StepSeconds(60.0f);
  std::vector<std::string> expected;
  const std::vector<std::string> events = CustomEvents("ads_interstitial_shown");
  int frequency = 0;
  for (const std::string& e : events) {
    const Json call = Json::parse(e);
    // An offer's event carries parameters and a close's event doesn't, so skipping the latter
    // leaves one entry per offer.
    if (!call.contains("parameters")) continue;
    ++frequency;
    EXPECT_EQ(call["parameters"].dump(),
              R"({"placement":null,"frequency":)" + std::to_string(frequency) + "}");
  }
  EXPECT_EQ(frequency, 3);
  EXPECT_EQ(AdsManager::intertstitialAdsCount, 3);
  EXPECT_EQ(events.size(), 6u) << "each shown one closes with a second event without parameters";
  EXPECT_EQ(game.log().CountContaining("Event 6"), 3);
}

TEST_F(Interstitials, ClosingRestoresTheTimeScale) {
  SpawnReady();
  AdsManager::PlayInterstitialAd();
  game.StepFrames(2);
  // Changed only once the ad is up. Closing must set the scale to 1, not keep the 0.25 in force at
  // that moment.
  Time::SetTimeScale(0.25f);
  network->CloseOverlay();  // early, by the test
  game.StepFrames(1);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Interstitials, ARequestWithoutControllerGoesToTheDevelopmentLog) {
  DevLogCapture devLog;
  // Nothing was spawned, so the static call finds no instance; it must log that and leave the
  // network untouched.
  AdsManager::PlayInterstitialAd();
  EXPECT_EQ(devLog.CountContaining("Instance is null"), 1);
  EXPECT_TRUE(network->calls().empty());
}

}  // namespace
}  // namespace kb::test
