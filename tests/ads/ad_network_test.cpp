// The simulated ad network on its own: its settings file, loads and their failures, shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "platform/ads.h"
#include "platform/services/ads/ad_settings.h"
#include "platform/services/ads/simulated_ad_network.h"
#include "support/headless_game.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

using ads::AdSettings;
using ads::ParseAdSettings;
using ads::SimulatedAdNetwork;

// Parsing reports through the returned text: an empty string means success, and the values are
// then in the settings passed in. The file is read through the engine's assets, so the test covers
// the file the game ships, not a copy written here.
TEST(AdSettingsFile, TheShippedFileReadsWithEveryIdentifierAndAnHttpsPage) {
  HeadlessGame game;
  const std::optional<std::string> text = game.engine().assets().ReadText("settings/ads.json");
  ASSERT_TRUE(text);
  AdSettings s;
  EXPECT_EQ(ParseAdSettings(*text, "assets/settings/ads.json", s), "");
  // Each identifier is optional, so an absent one and an empty one fail separately. The assertion
  // on presence has to come first, because the line after it dereferences the value.
  for (const auto* id : {&s.app.maxSdkKey, &s.app.bannerAdUnitId, &s.app.interstitialAdUnitId,
                         &s.app.rewardedAdUnitId, &s.app.appOpenAdUnitId}) {
    ASSERT_TRUE(id->has_value());
    EXPECT_FALSE((*id)->empty());
  }
  EXPECT_EQ(s.app.connectivityUrl.rfind("https://", 0), 0u);
  EXPECT_EQ(s.app.connectivityTimeoutSeconds, 10.0f);
  EXPECT_FALSE(s.network.networkNames.empty());
}

// One broken settings text and the complete error expected for it. The name becomes part of the
// test's own name, so it must be unique and made of letters, digits and underscores only.
struct BadFile {
  const char* name;
  const char* text;
  const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failing case would be printed as the raw bytes of three pointers.
void PrintTo(const BadFile& c, std::ostream* os) {
  *os << c.name;
}

class AdSettingsErrors : public ::testing::TestWithParam<BadFile> {};

// A bad file is reported with the place in it, and nothing of it is taken.
TEST_P(AdSettingsErrors, NameTheFileAndThePlace) {
  AdSettings s;
  // A marker to show that nothing was written. The FillRateAboveOne text has a valid seed of 3
  // ahead of its bad fill rate; a parser that stored values as it went would leave 3 here instead
  // of 99.
  s.network.seed = 99;
  EXPECT_EQ(ParseAdSettings(GetParam().text, "assets/settings/ads.json", s), GetParam().error);
  EXPECT_EQ(s.network.seed, 99u);
  // The same check for text: MistypedKey gives a good maxSdkKey before the unknown key, and that
  // must not be kept either.
  EXPECT_FALSE(s.app.maxSdkKey.has_value());
}

// The errors give the place as a path from the root of the JSON, with list positions counted from
// 0: in [204, "x"] the bad entry is loadErrorCodes/1. The lambda at the end names the cases, as in
// Ads/AdSettingsErrors.NameTheFileAndThePlace/NotJson.
INSTANTIATE_TEST_SUITE_P(
    Ads, AdSettingsErrors,
    ::testing::Values(
        BadFile{"NotJson", "{", "assets/settings/ads.json: invalid JSON at byte 2"},
        BadFile{"UnknownSection", R"({"apps": {}})", "assets/settings/ads.json: /apps: unknown setting"},
        BadFile{"MistypedKey", R"({"app": {"maxSdkKey": "k", "BannerAdUnitId": "b"}})",
                "assets/settings/ads.json: /app/BannerAdUnitId: unknown setting"},
        BadFile{"KeyNotText", R"({"app": {"maxSdkKey": 12}})",
                "assets/settings/ads.json: /app/maxSdkKey: expected text"},
        BadFile{"FillRateAboveOne", R"({"network": {"seed": 3, "interstitial": {"fillRate": 1.5}}})",
                "assets/settings/ads.json: /network/interstitial/fillRate: expected a number from 0 to 1"},
        BadFile{"ErrorCodeNotInteger", R"({"network": {"rewarded": {"loadErrorCodes": [204, "x"]}}})",
                "assets/settings/ads.json: /network/rewarded/loadErrorCodes/1: expected a 32-bit integer"},
        BadFile{"NoNetworkNames", R"({"network": {"networkNames": []}})",
                "assets/settings/ads.json: /network/networkNames: expected a list of at least one text"},
        // The connectivity page is asked for real: it gets the HTTP client's own rule.
        BadFile{"PageWithUserInfo", R"({"connectivity": {"url": "http://127.0.0.1:80@127.0.0.2:8080/"}})",
                "assets/settings/ads.json: /connectivity/url: carries user info (the part before '@'), "
                "which is not allowed"},
        BadFile{"PagePlainHttpElsewhere", R"({"connectivity": {"url": "http://example.org/"}})",
                "assets/settings/ads.json: /connectivity/url: expected an https:// address, or http:// to "
                "this machine (127.0.0.1, localhost, [::1])"},
        BadFile{"PageWithSpaces", R"({"connectivity": {"url": "https://example.org/a b"}})",
                "assets/settings/ads.json: /connectivity/url: contains spaces or control characters"}),
    [](const auto& param) { return std::string(param.param.name); });

// What stands where the file should be is said as the loader says it, not taken for a missing file.
TEST(AdSettingsFile, AFolderOrAHugeFileIsReportedAsWhatItIs) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    std::string said;
  };
  // Shared by the two errors only. A missing file is a warning with its own wording, so its case
  // spells out the whole line.
  const std::string tail = " (the ad network runs with its defaults and no ad identifiers)\n";
  const std::vector<Case> cases = {
      {"a folder", [](const auto& file) { std::filesystem::create_directories(file); },
       "error: assets/settings/ads.json: not a regular file" + tail},
      {"a 1 GB file",
       [](const auto& file) {
         // resize_file works only on a file that exists, so an empty one is created and closed
         // first.
         std::ofstream(file).close();
         std::filesystem::resize_file(file, 1u << 30);  // sparse: no disk is used
       },
       "error: assets/settings/ads.json: file too large (more than 16 MiB)" + tail},
      {"nothing", [](const auto&) {},
       "warning: assets/settings/ads.json: missing; the ad network runs with its defaults and no ad "
       "identifiers\n"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that what the case before left at the same path cannot be
    // found by this one.
    TempDir top;
    std::filesystem::create_directories(top / "assets/settings");
    c.make(top / "assets/settings/ads.json");
    EngineOptions options;
    options.assetsRoot = top / "assets";
    options.dataDir = top / "data";
    Engine engine(options);
    LogCapture log;
    // The call takes no path: the file is found through the engine made above, which therefore has
    // to be alive here.
    const ads::AdSettings settings = ads::LoadAdSettings();
    EXPECT_FALSE(settings.app.maxSdkKey.has_value()) << c.what;
    // The whole log is compared, so an extra line fails the case as much as a wrong one does.
    EXPECT_EQ(log.Dump(), c.said) << c.what;
  }
}

// Records what the network raises, in order.
struct Heard {
  std::vector<std::string> events;
  // The handlers keep this object's address, so it must not be moved or destroyed while the
  // network can still raise events. Only the SDK's start and the interstitial events are recorded;
  // banner and rewarded events leave no trace in the list.
  void Watch(AdService& service) {
    service.sdkInitialized.Subscribe([this] { events.push_back("initialised"); });
    service.interstitial.loaded.Subscribe(
        [this](const std::string& unit, const AdInfo&) { events.push_back("loaded " + unit); });
    service.interstitial.loadFailed.Subscribe([this](const std::string& unit, const AdError& e) {
      events.push_back("load failed " + unit + " " + std::to_string(e.code));
    });
    service.interstitial.displayFailed.Subscribe([this](const std::string&, const AdError& e, const AdInfo&) {
      events.push_back("display failed " + std::to_string(e.code));
    });
    service.interstitial.displayed.Subscribe(
        [this](const std::string&, const AdInfo&) { events.push_back("displayed"); });
    service.interstitial.revenuePaid.Subscribe(
        [this](const std::string&, const AdInfo& i) { events.push_back("paid " + i.networkName); });
    service.interstitial.hidden.Subscribe(
        [this](const std::string&, const AdInfo&) { events.push_back("hidden"); });
  }
};

// Short, round times that the tests step just short of or just past, and a single network name, so
// that the one reported with the revenue is known beforehand.
ads::AdNetworkSettings Quick() {
  ads::AdNetworkSettings n;
  n.initialisationDelaySeconds = 0.5f;
  n.interstitial.loadLatencySeconds = 1.0f;
  n.interstitial.adLengthSeconds = 2.0f;
  n.networkNames = {"Exchange"};
  return n;
}

TEST(SimulatedAdNetwork, InitialisesLoadsAndShowsOnTheEnginesClock) {
  HeadlessGame game;
  SimulatedAdNetwork network(Quick(), true);
  Heard heard;
  heard.Watch(network);
  network.SetSdkKey("key-of-the-test");
  network.InitializeSdk();
  // 0.45 s is short of the 0.5 s delay; the next step makes 0.55 s and passes it.
  game.StepRealSeconds(0.45f);
  EXPECT_TRUE(heard.events.empty());
  game.StepRealSeconds(0.1f);
  EXPECT_EQ(heard.events, std::vector<std::string>{"initialised"});
  network.LoadInterstitial("u1");
  network.LoadInterstitial("u1");  // while loading: nothing more
  game.StepRealSeconds(1.05f);
  EXPECT_TRUE(network.IsInterstitialReady("u1"));
  EXPECT_FALSE(network.IsInterstitialReady("u2"));
  network.ShowInterstitial("u1");
  EXPECT_FALSE(network.IsInterstitialReady("u1")) << "a shown ad is used up";
  game.StepRealSeconds(2.05f);
  // Comparing the whole list also shows that the second load call added no second "loaded u1", and
  // that the revenue comes before the ad is hidden.
  EXPECT_EQ(heard.events,
            (std::vector<std::string>{"initialised", "loaded u1", "displayed", "paid Exchange", "hidden"}));
  EXPECT_EQ(network.shownCount(AdFormat::Interstitial), 1);
}

TEST(SimulatedAdNetwork, ADaysLongSessionKeepsOnlyItsLatestCalls) {
  HeadlessGame game;
  SimulatedAdNetwork network(Quick(), true);
  // A banner shown and hidden at every level, for ten thousand levels.
  for (int level = 0; level < 10000; ++level) {
    network.ShowBanner("b" + std::to_string(level));
    network.HideBanner("b" + std::to_string(level));
  }
  // The loop makes 20,000 calls. The kept number is checked as a range, from 2048 to 4096, so the
  // test does not depend on when exactly old entries are dropped.
  EXPECT_LE(network.calls().size(), 4096u);
  EXPECT_GE(network.calls().size(), 2048u);
  EXPECT_EQ(network.calls().back().text, "HideBanner b9999");
  EXPECT_EQ(network.CountCalls("ShowBanner b0"), 0) << "the oldest went";
}

TEST(SimulatedAdNetwork, RefusesWhatItCannotDo) {
  HeadlessGame game;
  ads::AdNetworkSettings settings = Quick();
  // With a fill rate of 0 no load can succeed, and with one code in the list the failure is
  // certain to be -5001.
  settings.interstitial.fillRate = 0.0f;
  settings.interstitial.loadErrorCodes = {-5001};
  SimulatedAdNetwork network(settings, true);
  Heard heard;
  heard.Watch(network);
  network.LoadInterstitial("u1");  // before initialisation
  game.StepFrames(1);
  network.InitializeSdk();  // no key: it never comes up
  // Twice the 0.5 s delay, so the check below shows that the start failed and is not merely late.
  game.StepRealSeconds(1.0f);
  EXPECT_FALSE(network.IsInitialized());
  // A failed start does not rule out a later one: the single "initialised" in the list comes from
  // this second try.
  network.SetSdkKey("key");
  network.InitializeSdk();
  game.StepRealSeconds(1.0f);
  network.LoadInterstitial("u1");  // no fill
  game.StepRealSeconds(1.1f);
  // Changed on the live network, it applies to the next load. The fill rate is still 0, so the
  // -1009 expected below also shows that being offline is decided before the fill.
  network.settings().online = false;
  network.LoadInterstitial("u1");  // offline
  game.StepRealSeconds(1.1f);
  network.ShowInterstitial("u1");  // not ready
  game.StepFrames(1);
  EXPECT_EQ(heard.events,
            (std::vector<std::string>{"load failed u1 -1", "initialised", "load failed u1 -5001",
                                      "load failed u1 -1009", "display failed -24"}));
  EXPECT_TRUE(game.log().Contains("Ad network: initialisation failed, no SDK key was set"));
}

// Neither run sets a seed, so both use the default one. Each builds its own game and network, so
// no state carries over from the first run to the second.
TEST(SimulatedAdNetwork, TheSameSeedMakesTheSameChoices) {
  auto run = [] {
    HeadlessGame game;
    ads::AdNetworkSettings settings = Quick();
    settings.interstitial.fillRate = 0.5f;
    settings.interstitial.loadErrorCodes = {204, -1001, -5001};
    SimulatedAdNetwork network(settings, true);
    Heard heard;
    heard.Watch(network);
    network.SetSdkKey("key");
    network.InitializeSdk();
    game.StepRealSeconds(0.6f);
    // Each load gets 1.1 s, more than the 1 s latency, so it is finished before the next begins. A
    // new unit each time means that no load meets an ad that is already there.
    for (int i = 0; i < 12; ++i) {
      network.LoadInterstitial("u" + std::to_string(i));
      game.StepRealSeconds(1.1f);
    }
    return heard.events;
  };
  const std::vector<std::string> first = run();
  EXPECT_EQ(first, run());
  int filled = 0;
  // "load failed" does not begin with "loaded", so only the filled loads are counted.
  for (const std::string& e : first) filled += e.rfind("loaded", 0) == 0;
  // Both outcomes must occur among the 12 loads; if all went the same way, two equal runs would
  // say little about the seed.
  EXPECT_GT(filled, 0);
  EXPECT_LT(filled, 12);
}

}  // namespace
}  // namespace kb::test
