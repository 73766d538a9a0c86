// The impression report and the watch milestones.
#include <gtest/gtest.h>

#include <ostream>

#include "ads_fixture.h"
#include "analytics/AppsFlyerManager.h"
#include "platform/prefs.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

using Revenue = AdsTest;

TEST_F(Revenue, AnImpressionGoesToBothServicesWithTheNamesInTheirOwnCase) {
  SpawnReady();
  // Drops what start-up recorded, so the exact counts below cover this one impression.
  rec.Clear();
  AdsManager::PlayInterstitialAd();
  game.StepFrames(2);
  const auto mobile = rec.Calls(Service::MobileAnalytics, "log_event");
  ASSERT_EQ(mobile.size(), 1u);
  EXPECT_EQ(mobile[0]["name"], "ad_impression");
  // Comparing the dumped text checks key order and value types as well: 0.0125 is a bare number
  // here but the quoted "0.0125" in the attribution event.
  EXPECT_EQ(mobile[0]["parameters"].dump(),
            R"({"ad_platform":"AppLovin","ad_source":"Test Exchange","ad_unit_name":"test-inter",)"
            R"("ad_format":"INTER","value":0.0125,"currency":"USD"})")
      << "six parameters in order, the revenue as a number";
  const auto events = rec.Calls(Service::Attribution, "send_event");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event_name"], "Ads_Impression");
  const std::string values =
      R"({"ad_platform":"AppLovin","ad_source":"Test Exchange","ad_unit_name":"test-inter",)"
      R"("ad_format":"INTER","value":"0.0125","currency":"USD"})";
  EXPECT_EQ(events[0]["values"].dump(), values);
  // The attribution service gets a second record, where the revenue itself is numeric and the
  // additional parameters repeat the event's values with the revenue as text.
  const auto revenue = rec.Calls(Service::Attribution, "log_ad_revenue");
  ASSERT_EQ(revenue.size(), 1u);
  EXPECT_EQ(revenue[0]["monetization_network"], "AppLovin");
  EXPECT_EQ(revenue[0]["mediation_network"], "applovin_max");
  EXPECT_EQ(revenue[0]["revenue"], 0.0125);
  EXPECT_EQ(revenue[0]["currency_iso_code"], "USD");
  EXPECT_EQ(revenue[0]["additional_parameters"].dump(), values);
}

struct RevenueText {
  const char* name;
  double revenue;
  const char* text;
};

void PrintTo(const RevenueText& c, std::ostream* os) {
  *os << c.name;
}

class RevenueValue : public AdsTest, public ::testing::WithParamInterface<RevenueText> {};

// Nothing earned is reported like anything else; tiny amounts keep their digits.
TEST_P(RevenueValue, IsWrittenInItsDefaultText) {
  // Set before spawning, so the amount is in place when the first rewarded video loads.
  network->settings().rewarded.revenuePerImpression = GetParam().revenue;
  AdsManager& ads = SpawnReady();
  rec.Clear();
  ads.ShowRewardedAd([](bool) {});
  game.StepFrames(2);
  const auto events = rec.Calls(Service::Attribution, "send_event");
  ASSERT_EQ(events.size(), 1u);
  // The attribution value is text, so its format matters: 0.00001 must arrive as "1E-05" and zero
  // as "0".
  EXPECT_EQ(events[0]["values"]["value"], GetParam().text);
  EXPECT_EQ(events[0]["values"]["ad_format"], "REWARDED");
  EXPECT_EQ(rec.Calls(Service::MobileAnalytics, "log_event").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Revenue, RevenueValue,
                         ::testing::Values(RevenueText{"Zero", 0.0, "0"},
                                           RevenueText{"Cents", 0.025, "0.025"},
                                           RevenueText{"Tiny", 0.00001, "1E-05"}),
                         [](const auto& param) { return std::string(param.param.name); });

// One row per ad format: the function that logs a watch, the event sent on every watch, the stored
// counter's key and the milestone prefix. "af_rv_watched_" with watch 3 gives
// "af_rv_watched_3_times".
struct WatchFormat {
  const char* name;
  void (*log)(const std::string& placement);
  const char* formatEvent;
  const char* counter;
  const char* milestone;  // followed by the watch and "_times"
};

void PrintTo(const WatchFormat& c, std::ostream* os) {
  *os << c.name;
}

// Built on the plain test class and not on AdsTest, because each launch needs a game and recorder
// of its own.
class Milestones : public ::testing::TestWithParam<WatchFormat> {};

// Twelve watches over two launches on the same data: milestones at 3, 5, 7, 9 and 11 only.
TEST_P(Milestones, AtOddWatchesFromThreeToElevenAcrossRestarts) {
  const WatchFormat& f = GetParam();
  // Declared outside the loop so the stored counter survives from one game to the next.
  TempDir data;
  std::vector<std::string> milestones;
  int sent = 0;
  for (int launch = 0; launch < 2; ++launch) {
    // Declared before the game so that it outlives it, and new for each launch, so no event is
    // counted twice.
    analytics::Recorder rec;
    HeadlessOptions options;
    options.dataDir = data.path();
    HeadlessGame game(options);
    // Six watches per launch put the restart between 6 and 7: the first launch gives milestones 3
    // and 5, the second 7, 9 and 11. A counter that began again would repeat 3 and 5.
    for (int i = 0; i < 6; ++i) f.log("placement-1");
    for (const Json& call : rec.Calls(Service::Attribution, "send_event")) {
      ++sent;
      EXPECT_EQ(call["values"].dump(), R"({"placement":"placement-1"})");
      const std::string name = call["event_name"];
      // Whatever isn't one of the two per-watch events is collected, so an unexpected event breaks
      // the comparison too.
      if (name != "Ad_Watched" && name != f.formatEvent) milestones.push_back(name);
    }
  }
  const std::string m = f.milestone;
  EXPECT_EQ(milestones, (std::vector<std::string>{m + "3_times", m + "5_times", m + "7_times", m + "9_times",
                                                  m + "11_times"}));
  // Each of the 12 watches sends two events, plus five milestones: 29.
  EXPECT_EQ(sent, 12 * 2 + 5);
  HeadlessOptions options;
  options.dataDir = data.path();
  // A third game on the same data reads the counter back from storage; it goes on to 12, past the
  // last milestone.
  HeadlessGame game(options);
  EXPECT_EQ(PrefsStore::Instance().GetInt(f.counter), 12);
}

INSTANTIATE_TEST_SUITE_P(
    Watches, Milestones,
    ::testing::Values(WatchFormat{"Interstitial", &AppsFlyerManager::LogInterstitialShownEvent,
                                  "interstitial_shown", "af_inter_watched_count", "af_inter_watched_"},
                      WatchFormat{"Rewarded", &AppsFlyerManager::LogRewardedVideoEvent,
                                  "rewarded_video_watched", "af_rv_watched_count", "af_rv_watched_"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kb::test
