// Rewarded videos: one requester at a time, answered once (the first of reward, close, failed
// display or failed load decides), availability queries, and the short lock-out that keeps
// interface buttons from polling availability right after a request.
#include <charconv>

#include "ads/AdsManager.h"
#include "analytics/Analytics.h"
#include "analytics/AppsFlyerManager.h"
#include "analytics/EventsHandler.h"
#include "platform/compat.h"

namespace {

constexpr float kButtonLockOut = 3.0f;
constexpr float kReloadDelay = 5.0f;
constexpr int kMaxAutomaticReloads = 3;
// A video closed after more than this much real time since the request counts as watched.
constexpr float kWatchedSeconds = 25.0f;

kb::AdService& Service() {
  return kb::AdService::Get();
}

const std::string& RewardedUnit() {
  return AdsManager::UnitText(AdsManager::RewardedAdUnitId);
}

// The shortest text that reads back as the same float, as the engine's log writes times.
std::string FloatText(float v) {
  char text[32];
  const auto end = kb::FloatToChars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

}  // namespace

void AdsManager::ShowRewardedAd(std::function<void(bool)> callback) {
  DebugLogs(FloatText(kb::Time::realtimeSinceStartup()));
  ResetAdsTimer();
  PauseAdButtonCheck(kButtonLockOut);
  if (!isMaxInitialized) {
    // Before the service is up nothing can show; the requester still gets its answer.
    if (callback) callback(false);
    return;
  }
  Callback = std::move(callback);
  if (!Service().IsRewardedAdReady(RewardedUnit())) {
    AnswerCallback(false);
    Analytics::AdFailed_Reward(rewardedError);
    LoadRewardedAd();
    return;
  }
  Defer(Deferred::RewardedShow, [] { Service().ShowRewardedAd(RewardedUnit()); });
  Analytics::Ad_VideoTimerStart();
  rewardedStartShowTime = kb::Time::realtimeSinceStartup();
}

bool AdsManager::IsVideoLoaded() const {
  return isMaxInitialized && Service().IsRewardedAdReady(RewardedUnit());
}

bool AdsManager::RewardAdAvailable() {
  return Service().IsRewardedAdReady(RewardedUnit());
}

void AdsManager::PauseAdButtonCheck(float pauseTime) {
  CanCheckAdButtonAdAvailability = false;
  Invoke("EnableAdButtonAdAvailabilityCheck", pauseTime, [this] { EnableAdButtonAdAvailabilityCheck(); });
}

void AdsManager::EnableAdButtonAdAvailabilityCheck() {
  CanCheckAdButtonAdAvailability = true;
}

void AdsManager::InitializeRewardedAds() {
  if (!isMaxInitialized) return;
  DebugLogs("Initializing video");
  kb::RewardedAdEvents& events = Service().rewarded;
  Watch(events.revenuePaid, [](AdsManager&, const std::string& adUnitId, const kb::AdInfo& info) {
    OnAdRevenuePaidEvent(adUnitId, info);
  });
  Watch(events.loaded, [](AdsManager& self, const std::string& adUnitId, const kb::AdInfo& info) {
    self.OnRewardedAdLoadedEvent(adUnitId, info);
  });
  Watch(events.loadFailed, [](AdsManager& self, const std::string& adUnitId, const kb::AdError& error) {
    self.OnRewardedAdFailedEvent(adUnitId, error.code);
  });
  Watch(events.displayFailed,
        [](AdsManager& self, const std::string& adUnitId, const kb::AdError& error, const kb::AdInfo&) {
          self.OnRewardedAdFailedToDisplayEvent(adUnitId, error.code);
        });
  Watch(events.hidden, [](AdsManager& self, const std::string& adUnitId, const kb::AdInfo&) {
    self.OnRewardedAdDismissedEvent(adUnitId);
  });
  Watch(events.receivedReward,
        [](AdsManager& self, const std::string& adUnitId, const kb::AdReward& reward, const kb::AdInfo&) {
          self.OnRewardedAdReceivedRewardEvent(adUnitId, reward);
        });
  LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
  DebugLogs("Rewarded loading start=>");
  Defer(Deferred::RewardedLoad, [] { Service().LoadRewardedAd(RewardedUnit()); });
}

void AdsManager::AnswerCallback(bool earned) {
  if (!Callback) return;
  // Cleared first: the requester may ask for another video from inside its answer.
  auto callback = std::move(Callback);
  Callback = nullptr;
  callback(earned);
}

std::string AdsManager::ShowTimesText() const {
  return FloatText(rewardedStartShowTime) + "," + FloatText(kb::Time::realtimeSinceStartup());
}

void AdsManager::OnRewardedAdLoadedEvent(const std::string& /*adUnitId*/, const kb::AdInfo& /*adInfo*/) {
  DebugLogs("RewardedAd Loaded event");
  rewardRequestTime = 0;
}

void AdsManager::OnRewardedAdFailedEvent(const std::string& /*adUnitId*/, int errorCode) {
  DebugLogs("Rewarded Failed ToReceive with error code" + std::to_string(errorCode));
  rewardedError = std::to_string(errorCode);
  AnswerCallback(false);
  if (rewardRequestTime >= kMaxAutomaticReloads) return;
  ++rewardRequestTime;
  Invoke("LoadRewardedAd", kReloadDelay, [this] { LoadRewardedAd(); });
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string& /*adUnitId*/, int errorCode) {
  kb::Log::Info("RewardedAd Failed ToShow with error code" + std::to_string(errorCode));
  AnswerCallback(false);
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string& /*adUnitId*/,
                                                 const kb::AdReward& /*reward*/) {
  AppsFlyerManager::LogRewardedVideoEvent(RewardedUnit());
  EventsHandler::LogEvent("ads_rewarded_shown");
  if (Analytics::inst) Analytics::GA_DesignEvent("ads_rewarded_shown");
  Analytics::Ad_RewardReceived();
  DebugLogs("RewardedAd event received for EarnedReward");
  AnswerCallback(true);
  rewardRequestTime = 0;
  LoadRewardedAd();
  DebugLogs(ShowTimesText());
}

void AdsManager::OnRewardedAdDismissedEvent(const std::string& /*adUnitId*/) {
  Analytics::AdShow_VideoWithTime();
  DebugLogs("RewardedAd Dismissed event received");
  ResetAdsTimer();
  AnswerCallback(kb::Time::realtimeSinceStartup() - rewardedStartShowTime > kWatchedSeconds);
  LoadRewardedAd();
  DebugLogs(ShowTimesText());
}
