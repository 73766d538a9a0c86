#pragma once
// The advertising controller: ad service start-up, the connectivity check, app-open ads on return
// from the background, interstitial pacing, rewarded videos, the banner, and the impression report.
//
// One controller lives for the whole run: the first one created keeps itself across scene loads,
// and a copy in a later scene removes itself at creation. Every load and show request, and the
// service start-up itself, is a deferred call: it waits for the start-up task (0.3 s on the
// engine's real-time clock), at most one call of each kind is pending (a new request replaces the
// pending one), and it never runs inside the request. Everything runs on the main thread.
//
// The SDK key and the ad unit identifiers come from the game's ad settings
// (assets/settings/ads.json); the pacing values and the log switch are authored on the component.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/engine.h"

class AdsManager : public kb::Component {
  KB_COMPONENT(AdsManager)

 public:
  // ---- configuration ----
  std::optional<std::string> maxSdkKey;
  std::optional<std::string> BannerAdUnitId_Android;
  std::optional<std::string> InterstitialAdUnitId_Android;
  std::optional<std::string> RewardedAdUnitId_Android;
  std::optional<std::string> AppOpenAdUnitId;
  int adsGapTime = 30;      // seconds of game time between interstitials
  int appOpenGapTime = 30;  // seconds in the background after which an app-open ad is offered
  bool AutoInterstitialPlay = false;
  bool DebugLog = false;  // the controller log reaches the engine log only while on

  // ---- state ----
  int interRequestTime = 0;   // automatic interstitial reloads since the last successful load
  int rewardRequestTime = 0;  // automatic rewarded reloads since the last successful load
  std::string interError;     // last interstitial load error code, as decimal text
  std::string rewardedError;  // last rewarded load error code, as decimal text
  bool isMaxInitialized = false;
  std::function<void(bool)> Callback;  // the requester of the rewarded video on its way
  float rewardedStartShowTime = 0.0f;  // real time of the last rewarded request

  // Pending deferred calls: start-up, interstitial load, rewarded load, interstitial show,
  // rewarded show.
  std::optional<kb::CancellationSource> InitialiserDis, IReqDis, RReqDis, IShoDis, RShoDis;
  // The start-up task every deferred call waits for; yields 10, which nothing uses.
  kb::Task<int> heavyMethod;

  // ---- shared by the whole run ----
  static kb::Ref<AdsManager> inst;
  static bool BannerAllowed;
  static bool interstitialAdsAllowed;
  static bool isInternetAvailable;
  static bool bannerShowing;
  static bool CanCheckAdButtonAdAvailability;
  static std::optional<std::string> BannerAdUnitId;
  static std::optional<std::string> InterstitialAdUnitId;
  static std::optional<std::string> RewardedAdUnitId;
  static int intertstitialAdsCount;  // automatic interstitial offers in this run
  // A new run of the game in this process (each test is one): the shared values start again.
  static void ResetRun();
  // An ad unit identifier as the service takes it: empty when missing (no copy is made).
  static const std::string& UnitText(const std::optional<std::string>& adUnitId);

  float adsGapTimer() const { return _adsGapTimer; }
  const std::string& lastPausedTimeStamp() const { return _lastPausedTimeStamp; }

  // ---- app-open ----
  void ShowAppOpenIfReady();
  void OnAppOpenDismissedEvent(const std::string& adUnitId, const kb::AdInfo& adInfo);

  // ---- interstitials ----
  // The game's request; reports nothing back and never delays the caller.
  static void PlayInterstitialAd();
  static bool InterstitialAdAvailable();
  static void ResetAdTimer();
  static void ReduceAdTimer();
  // The gap counts as over just before its end.
  bool AdsGapOver() const { return _adsGapTimer < 1.0f; }

  // ---- rewarded videos ----
  // `callback` is answered once: true when the player earned the reward.
  void ShowRewardedAd(std::function<void(bool)> callback);
  bool IsVideoLoaded() const;
  static bool RewardAdAvailable();
  void PauseAdButtonCheck(float pauseTime);

  // ---- the banner ----
  static void ShowAndAllowBanner();
  static void HideAndRestrictBanner();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  enum class Deferred { Initialiser, InterstitialLoad, RewardedLoad, InterstitialShow, RewardedShow };

  void DebugLogs(std::string_view DebugString) const;
  std::optional<kb::CancellationSource>& HandleOf(Deferred kind);
  void Defer(Deferred kind, std::function<void()> call);
  void Cancel(Deferred kind);
  void RunWaitingCalls();
  template <class... Args, class Handler>
  void Watch(kb::AdSignal<Args...>& signal, Handler handler);

  void LoadAds();
  void OnSdkInitialized();
  kb::Routine InternetCheck();
  std::string NowText() const;
  std::chrono::system_clock::time_point Now() const;

  void ResetAdsTimer();
  void ShowInterstitialChecked();
  void ShowInterstitialAfterDelay();
  void InitializeInterstitialAds();
  void LoadInterstitial();
  void OnInterstitialLoadedEvent(const std::string& adUnitId);
  void OnInterstitialFailedEvent(const std::string& adUnitId, int errorCode);
  void InterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
  void OnInterstitialDismissedEvent(const std::string& adUnitId);
  void InterstitialRetry();
  void AdvanceGapTimer();

  void EnableAdButtonAdAvailabilityCheck();
  void InitializeRewardedAds();
  void LoadRewardedAd();
  void OnRewardedAdLoadedEvent(const std::string& adUnitId, const kb::AdInfo& adInfo);
  void OnRewardedAdFailedEvent(const std::string& adUnitId, int errorCode);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
  void OnRewardedAdDismissedEvent(const std::string& adUnitId);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const kb::AdReward& reward);
  void AnswerCallback(bool earned);
  std::string ShowTimesText() const;

  void RequestBanner();
  void ShowBanner();
  void HideBanner();

  static void OnAdRevenuePaidEvent(const std::string& adUnitId, const kb::AdInfo& impressionData);

  float _adsGapTimer = 0.0f;
  std::string _lastPausedTimeStamp;
  // The local clock that pause and resume are measured on: the wall clock at the engine's start,
  // moved on by the engine's real time (headless, the fixed step).
  std::chrono::system_clock::time_point _clockOrigin;
  bool _owner = false;  // this copy is the live controller (a later copy removes itself)
  std::vector<std::function<void()>> _unsubscribe;
  std::vector<std::function<void()>> _waitingForStartUp;  // deferred calls made before the task ended
};

// Subscribes a handler that runs only while this controller lives; the subscription is dropped
// when the controller goes.
template <class... Args, class Handler>
void AdsManager::Watch(kb::AdSignal<Args...>& signal, Handler handler) {
  const auto id = signal.Subscribe([self = kb::Ref<AdsManager>(this), handler](const Args&... args) {
    if (self) handler(*self.Get(), args...);
  });
  std::weak_ptr<kb::AdService> service = kb::AdService::Shared();
  _unsubscribe.push_back([service, &signal, id] {
    if (service.lock()) signal.Unsubscribe(id);
  });
}
