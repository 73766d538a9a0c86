// Interstitial ads and their pacing: one gap timer that every finished or refused interstitial
// (and every rewarded video) starts again, the game's request, the automatic offer after a gap,
// and the reload rule (at most three automatic reloads after consecutive failures).
#include "ads/AdsManager.h"
#include "analytics/Analytics.h"
#include "analytics/AppsFlyerManager.h"
#include "analytics/EventsHandler.h"
#include "common/Debugger.h"

namespace {

constexpr float kAutomaticOfferDelay = 5.0f;
constexpr float kReloadDelay = 5.0f;
constexpr float kReducedGap = 2.0f;
// At or below this the timer is set to exactly 0, which AdvanceGapTimer reads as a gap already
// dealt with.
constexpr float kGapSnap = 0.5f;
constexpr int kMaxAutomaticReloads = 3;

kb::AdService& Service() {
  return kb::AdService::Get();
}

const std::string& InterstitialUnit() {
  return AdsManager::UnitText(AdsManager::InterstitialAdUnitId);
}

}  // namespace

// While interstitials are disallowed the request ends here, so it does not restart the gap as a
// refusal in ShowInterstitialChecked does.
void AdsManager::PlayInterstitialAd() {
  if (inst && interstitialAdsAllowed) inst->ShowInterstitialChecked();
  if (!inst) AddOns::Debugger::LogStatus("Instance is null");
}

bool AdsManager::InterstitialAdAvailable() {
  return Service().IsInterstitialReady(InterstitialUnit());
}

void AdsManager::ResetAdTimer() {
  if (inst) inst->ResetAdsTimer();
}

void AdsManager::ReduceAdTimer() {
  // Assigned whatever time is left; from 2 s, AdsGapOver turns true after a little more than one
  // second.
  if (inst) inst->_adsGapTimer = kReducedGap;
}

void AdsManager::ResetAdsTimer() {
  _adsGapTimer = static_cast<float>(adsGapTime);
}

// A ready ad is queued and the gap restarts when it closes. A missing ad starts a load and leaves
// the gap over, so the next request can try at once. A refusal restarts the full gap: asking with
// 10 s left of 30 puts it back to 30.
void AdsManager::ShowInterstitialChecked() {
  const bool allowed = isMaxInitialized && isInternetAvailable && interstitialAdsAllowed && AdsGapOver();
  if (allowed && InterstitialAdAvailable()) {
    Defer(Deferred::InterstitialShow, [] { Service().ShowInterstitial(InterstitialUnit()); });
    Analytics::AdShow_Inter();
    return;
  }
  if (allowed) {
    Analytics::AdFailed_Inter(interError);
    LoadInterstitial();
    return;
  }
  DebugLogs("Blocking Interstitial Due To Following Reason(s)");
  if (!isMaxInitialized) DebugLogs("Max is not initialized");
  if (!interstitialAdsAllowed) DebugLogs("interstitials blocked by code");
  if (!AdsGapOver()) DebugLogs("Ads Gap is not over yet");
  // Comes after the log lines: restarted earlier, a 30 s gap would be logged as a reason even when
  // it had been over.
  ResetAdsTimer();
}

// With a 30 s gap, requests pass after about 29 s, the timer snaps to 0 at about 29.5 s, and an
// automatic offer may follow 5 s later.
void AdsManager::AdvanceGapTimer() {
  if (_adsGapTimer > kGapSnap) {
    _adsGapTimer -= kb::Time::deltaTime();
    return;
  }
  if (_adsGapTimer == 0.0f) return;
  // Zeroed whether or not an offer follows, so a gap gives at most one; with no ad ready now, the
  // next chance comes after the timer is set again.
  _adsGapTimer = 0.0f;
  if (InterstitialAdAvailable() && interstitialAdsAllowed && AutoInterstitialPlay)
    Invoke("ShowInterstitialAfterDelay", kAutomaticOfferDelay, [this] { ShowInterstitialAfterDelay(); });
}

void AdsManager::ShowInterstitialAfterDelay() {
  // Checked afresh, because a rewarded video requested during the 5 s wait restarts the gap and
  // the offer is then refused.
  ShowInterstitialChecked();
  ++intertstitialAdsCount;
  kb::EventParams details;
  details.Set("placement", kb::EventValue{});
  details.Set("frequency", intertstitialAdsCount);
  EventsHandler::LogEvent("ads_interstitial_shown", &details);
  if (Analytics::inst) {
    kb::Log::Info("Event 6");
    Analytics::GA_DesignEvent("ads_interstitial_shown");
  }
}

void AdsManager::InitializeInterstitialAds() {
  if (!isMaxInitialized) return;
  kb::FullScreenAdEvents& events = Service().interstitial;
  Watch(events.revenuePaid, [](AdsManager&, const std::string& adUnitId, const kb::AdInfo& info) {
    OnAdRevenuePaidEvent(adUnitId, info);
  });
  Watch(events.loaded, [](AdsManager& self, const std::string& adUnitId, const kb::AdInfo&) {
    self.OnInterstitialLoadedEvent(adUnitId);
  });
  Watch(events.loadFailed, [](AdsManager& self, const std::string& adUnitId, const kb::AdError& error) {
    self.OnInterstitialFailedEvent(adUnitId, error.code);
  });
  Watch(events.displayFailed,
        [](AdsManager& self, const std::string& adUnitId, const kb::AdError& error, const kb::AdInfo&) {
          self.InterstitialFailedToDisplayEvent(adUnitId, error.code);
        });
  Watch(events.hidden, [](AdsManager& self, const std::string& adUnitId, const kb::AdInfo&) {
    self.OnInterstitialDismissedEvent(adUnitId);
  });
  // Comes last so the handlers are in place before the first load reports its result.
  LoadInterstitial();
}

void AdsManager::LoadInterstitial() {
  if (!isMaxInitialized) return;
  DebugLogs("Interstitial loading start=>");
  Defer(Deferred::InterstitialLoad, [] { Service().LoadInterstitial(InterstitialUnit()); });
}

void AdsManager::OnInterstitialLoadedEvent(const std::string& /*adUnitId*/) {
  DebugLogs("Interstitial ad loaded");
  interRequestTime = 0;
}

void AdsManager::OnInterstitialFailedEvent(const std::string& /*adUnitId*/, int errorCode) {
  // Kept for the report made when a later request finds no ad ready; a successful load does not
  // clear it.
  interError = std::to_string(errorCode);
  InterstitialRetry();
}

void AdsManager::InterstitialFailedToDisplayEvent(const std::string& /*adUnitId*/, int /*errorCode*/) {
  InterstitialRetry();
}

// Load and display failures share one count, which a successful load sets to 0. If loading keeps
// failing, the first attempt is followed by three reloads, each 5 s after a failure.
void AdsManager::InterstitialRetry() {
  if (interRequestTime >= kMaxAutomaticReloads) return;
  ++interRequestTime;
  Invoke("LoadInterstitial", kReloadDelay, [this] { LoadInterstitial(); });
}

void AdsManager::OnInterstitialDismissedEvent(const std::string& adUnitId) {
  AppsFlyerManager::LogInterstitialShownEvent(adUnitId);
  EventsHandler::LogEvent("ads_interstitial_shown");
  if (Analytics::inst) Analytics::GA_DesignEvent("ads_interstitial_shown");
  DebugLogs("Interstitial ad is dismissed=>");
  ResetAdsTimer();
  LoadInterstitial();
  kb::Time::SetTimeScale(1.0f);
}
