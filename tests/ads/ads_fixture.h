#pragma once
// A headless game with the advertising controller on a simulated ad network of the test's own
// (quick, always filling, never failing unless a test says so), the analytics services recording
// in memory, and the facade and event fan-out present.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "analytics/Analytics.h"
#include "analytics/EventsHandler.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/services/ads/simulated_ad_network.h"
#include "platform/services/analytics/recorder.h"
#include "support/headless_game.h"
#include "ui/UIManager.h"

namespace kb::test {

using analytics::Json;
using analytics::Service;

inline constexpr const char* kSdkKey = "test-sdk-key-0123456789abcdef";
inline constexpr const char* kBannerUnit = "test-banner";
inline constexpr const char* kInterUnit = "test-inter";
inline constexpr const char* kRewardedUnit = "test-rewarded";
inline constexpr const char* kAppOpenUnit = "test-appopen";

inline ads::AdNetworkSettings QuickNetwork() {
  ads::AdNetworkSettings n;
  n.seed = 7;
  n.connectivityLatencySeconds = 0.05f;
  n.initialisationDelaySeconds = 0.2f;
  n.networkNames = {"Test Exchange"};
  for (ads::FullScreenFormatSettings* f : {&n.interstitial, &n.rewarded, &n.appOpen}) {
    f->loadLatencySeconds = 0.5f;
    f->fillRate = 1.0f;
    f->loadErrorCodes = {204};
    f->displayFailureRate = 0.0f;
    f->closableAfterSeconds = 0.0f;
  }
  n.interstitial.adLengthSeconds = 5.0f;
  n.interstitial.revenuePerImpression = 0.0125;
  n.rewarded.adLengthSeconds = 30.0f;
  n.rewarded.revenuePerImpression = 0.025;
  n.appOpen.adLengthSeconds = 4.0f;
  n.banner.loadLatencySeconds = 0.2f;
  n.banner.fillRate = 1.0f;
  n.banner.revenuePerImpression = 0.0004;
  return n;
}

class AdsTest : public ::testing::Test {
 protected:
  AdsTest() {
    AdsManager::ResetRun();
    UIManager::DisplayingSplashScreen = false;
    // The file's configuration (headless, its connectivity page is answered by the network's
    // "online"), with the test's own key and identifiers.
    AdAppConfig config = AdAppConfig::Current();
    config.maxSdkKey = kSdkKey;
    config.bannerAdUnitId = kBannerUnit;
    config.interstitialAdUnitId = kInterUnit;
    config.rewardedAdUnitId = kRewardedUnit;
    config.appOpenAdUnitId = kAppOpenUnit;
    AdAppConfig::Override(config);
    network = std::make_shared<ads::SimulatedAdNetwork>(QuickNetwork(), /*autoClose=*/true);
    AdService::Override(network);
  }
  ~AdsTest() override {
    game.Quit();
    AdService::Override(nullptr);
    AdAppConfig::Override(std::nullopt);
    AdsManager::ResetRun();
  }

  // The controller on an object of its own, with the facade and the event fan-out beside it.
  AdsManager& Spawn(int adsGapTime = 0, bool autoPlay = false, int appOpenGapTime = 10) {
    GameObject& analytics = GameObject::Create("Analytics");
    analytics.AddComponent<EventsHandler>();
    analytics.AddComponent<Analytics>();
    AdsManager& ads = GameObject::Create("AdsManager").AddComponent<AdsManager>();
    ads.DebugLog = true;
    ads.adsGapTime = adsGapTime;
    ads.AutoInterstitialPlay = autoPlay;
    ads.appOpenGapTime = appOpenGapTime;
    return ads;
  }
  // Spawned, and run until the service is up and the first interstitial and rewarded video have
  // loaded.
  AdsManager& SpawnReady(int adsGapTime = 0, bool autoPlay = false, int appOpenGapTime = 10) {
    AdsManager& ads = Spawn(adsGapTime, autoPlay, appOpenGapTime);
    game.StepRealSeconds(1.5f);
    EXPECT_TRUE(ads.isMaxInitialized);
    EXPECT_TRUE(network->IsInterstitialReady(kInterUnit));
    return ads;
  }

  // Custom events of the event-analytics service with this name, as compact JSON.
  std::vector<std::string> CustomEvents(const std::string& name) const {
    std::vector<std::string> out;
    for (const Json& call : rec.Calls(Service::EventAnalytics, "custom_event"))
      if (call["event_name"] == name) out.push_back(call.dump());
    return out;
  }
  // Names of the attribution service's events, in order.
  std::vector<std::string> AttributionEvents() const {
    std::vector<std::string> out;
    for (const Json& call : rec.Calls(Service::Attribution, "send_event"))
      out.push_back(call["event_name"].get<std::string>());
    return out;
  }
  int CountDesignEvents(const std::string& id) const {
    int n = 0;
    for (const Json& call : rec.Calls(Service::GameAnalytics, "design_event")) n += call["event_id"] == id;
    return n;
  }

  analytics::Recorder rec;  // first: the game's services go to it, and it outlives the game
  HeadlessGame game;
  std::shared_ptr<ads::SimulatedAdNetwork> network;
};

inline std::string Call(const std::string& operation, const std::string& unit) {
  return operation + " " + unit;
}

}  // namespace kb::test
