/*
 * Sends the game's progression, design and advertisement events to the game-analytics service. The
 * advertisement senders add the network name and a bracketed unit identifier, so every format
 * reports in the same shape. Awake publishes the component and initializes the service; three
 * seconds after Start the "CrossPromo" remote value is read once and kept as a stored preference.
 * The rewarded-video timer methods and the timed show event find the same timer through the
 * placement text they build.
 */
#include "analytics/Analytics.h"

#include "ads/AdsManager.h"
#include "platform/prefs.h"

namespace {

constexpr const char* kNetwork = "admob";

kb::GameAnalyticsService& Service() {
  return kb::GameAnalyticsService::Get();
}

void AdEvent(kb::GAAdAction action, kb::GAAdType type, const std::optional<std::string>& unitId) {
  Service().AddAdEvent(action, type, kNetwork, Analytics::Placement(unitId));
}

// The raw error text is not sent: GetLatestAdError reduces it to a category first.
void AdFailed(kb::GAAdType type, const std::optional<std::string>& unitId, const std::string& error) {
  Service().AddAdEvent(kb::GAAdAction::FailedShow, type, kNetwork, Analytics::Placement(unitId),
                       Analytics::GetLatestAdError(error));
}

}  // namespace

Analytics* Analytics::inst = nullptr;

KB_REGISTER(Analytics, s) {}

void Analytics::Awake() {
  inst = this;
  Service().Initialize();
}

void Analytics::Start() {
  // Game time: the switch waits while the game is paused at time scale 0.
  Invoke("GetRemoteConfig_CrossPromoValue", 3.0f, [this] { GetRemoteConfig_CrossPromoValue(); });
}

void Analytics::OnDestroy() {
  // Only the component that `inst` still points to clears it, so destroying an older one leaves a
  // newer one published.
  if (inst == this) inst = nullptr;
}

// Makes a single attempt. If the service is not ready after the update call, the method returns
// and the stored switch keeps its previous value.
void Analytics::GetRemoteConfig_CrossPromoValue() {
  kb::Log::Info("RemoteConfig invoke called");
  kb::GameAnalyticsService& service = Service();
  service.OnRemoteConfigsUpdated();
  if (!service.IsRemoteConfigsReady()) return;
  try {
    const std::string value = service.GetRemoteConfigsValueAsString("CrossPromo", "off");
    // Only the exact text "on" stores 1; "off", "On" or other text stores 0. An empty value writes
    // nothing, which differs from storing 0.
    if (!value.empty()) kb::PrefsStore::Instance().SetInt("CrossPromoIsOn", value == "on" ? 1 : 0);
  } catch (...) {
    // Remote configuration is optional: a failed read keeps the stored switch as it was.
  }
}

std::string Analytics::Placement(const std::optional<std::string>& adUnitId) {
  return "[" + adUnitId.value_or("") + "]";
}

// Matching is exact and case-sensitive, so "No fill" gives NoFill while "no fill" falls through to
// Unknown. Only the network error is accepted in two spellings.
kb::GAAdError Analytics::GetLatestAdError(const std::optional<std::string>& error) {
  if (!error) return kb::GAAdError::Unknown;
  if (*error == "Internal error") return kb::GAAdError::InternalError;
  if (*error == "No fill") return kb::GAAdError::NoFill;
  if (*error == "Invalid request") return kb::GAAdError::InvalidRequest;
  if (*error == "Network error" || *error == "Network Error") return kb::GAAdError::Offline;
  return kb::GAAdError::Unknown;
}

void Analytics::GA_ProgStart(const std::string& val1, const std::string& val2) {
  Service().AddProgressionEvent(kb::GAProgressionStatus::Start, val1, val2);
}

void Analytics::GA_ProgComplete(const std::string& val1, const std::string& val2) {
  Service().AddProgressionEvent(kb::GAProgressionStatus::Complete, val1, val2);
}

void Analytics::GA_ProgComplete(const std::string& val1, const std::string& val2, const std::string& val3) {
  Service().AddProgressionEvent(kb::GAProgressionStatus::Complete, val1, val2, val3);
}

void Analytics::GA_ProgFailed(const std::string& val1, const std::string& val2) {
  Service().AddProgressionEvent(kb::GAProgressionStatus::Fail, val1, val2);
}

void Analytics::GA_DesignEvent(const std::string& eventName) {
  Service().AddDesignEvent(eventName);
}

void Analytics::AdShow_Banner() {
  AdEvent(kb::GAAdAction::Show, kb::GAAdType::Banner, AdsManager::BannerAdUnitId);
}

void Analytics::AdClicked_Banner() {
  AdEvent(kb::GAAdAction::Clicked, kb::GAAdType::Banner, AdsManager::BannerAdUnitId);
}

void Analytics::AdFailed_Banner(const std::string& noAdError) {
  AdFailed(kb::GAAdType::Banner, AdsManager::BannerAdUnitId, noAdError);
}

void Analytics::AdShow_Inter() {
  AdEvent(kb::GAAdAction::Show, kb::GAAdType::Interstitial, AdsManager::InterstitialAdUnitId);
}

void Analytics::AdClicked_Inter() {
  AdEvent(kb::GAAdAction::Clicked, kb::GAAdType::Interstitial, AdsManager::InterstitialAdUnitId);
}

void Analytics::AdFailed_Inter(const std::string& noAdError) {
  AdFailed(kb::GAAdType::Interstitial, AdsManager::InterstitialAdUnitId, noAdError);
}

void Analytics::AdShow_Video() {
  AdEvent(kb::GAAdAction::Show, kb::GAAdType::RewardedVideo, AdsManager::RewardedAdUnitId);
}

// Stops the timer and sends its result with the show event. The placement is built once, so the
// timer key and the reported placement cannot differ.
void Analytics::AdShow_VideoWithTime() {
  const std::string placement = Placement(AdsManager::RewardedAdUnitId);
  const int64_t elapsed = Service().StopTimer(placement);
  Service().AddAdEvent(kb::GAAdAction::Show, kb::GAAdType::RewardedVideo, kNetwork, placement, elapsed);
}

void Analytics::Ad_RewardReceived() {
  AdEvent(kb::GAAdAction::RewardReceived, kb::GAAdType::RewardedVideo, AdsManager::RewardedAdUnitId);
}

void Analytics::AdFailed_Reward(const std::string& noAdError) {
  AdFailed(kb::GAAdType::RewardedVideo, AdsManager::RewardedAdUnitId, noAdError);
}

// The placement text is the timer's key. Pause, resume and stop rebuild it from RewardedAdUnitId,
// so they reach this timer only while that identifier stays unchanged.
void Analytics::Ad_VideoTimerStart() {
  Service().StartTimer(Placement(AdsManager::RewardedAdUnitId));
}

void Analytics::Ad_VideoTimerPause() {
  Service().PauseTimer(Placement(AdsManager::RewardedAdUnitId));
}

void Analytics::Ad_VideoTimerResume() {
  Service().ResumeTimer(Placement(AdsManager::RewardedAdUnitId));
}
