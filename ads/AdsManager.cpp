// The controller as a whole: creation as the one live controller, the deferred-call rule, the
// service start-up, the connectivity check, app-open ads, pause, focus, quit and destruction.
// The formats live in AdsInterstitial.cpp, AdsRewarded.cpp, AdsBanner.cpp and AdsRevenue.cpp.
#include "ads/AdsManager.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "analytics/Analytics.h"
#include "common/Debugger.h"
#include "platform/http.h"
#include "ui/UIManager.h"

kb::Ref<AdsManager> AdsManager::inst;
bool AdsManager::BannerAllowed = false;
bool AdsManager::interstitialAdsAllowed = false;
bool AdsManager::isInternetAvailable = false;
bool AdsManager::bannerShowing = false;
bool AdsManager::CanCheckAdButtonAdAvailability = false;
std::optional<std::string> AdsManager::BannerAdUnitId;
std::optional<std::string> AdsManager::InterstitialAdUnitId;
std::optional<std::string> AdsManager::RewardedAdUnitId;
int AdsManager::intertstitialAdsCount = 0;

namespace {

constexpr float kStartUpTaskSeconds = 0.3f;
constexpr int kStartUpTaskValue = 10;
constexpr float kLoadAdsDelay = 0.01f;
constexpr float kConnectivityInterval = 2.0f;
// The general date-and-time form of the time stamps, to the whole second.
constexpr const char* kTimeStampFormat = "%m/%d/%Y %H:%M:%S";

kb::AdService& Service() {
  return kb::AdService::Get();
}

// The engine's real time since start (headless: moved on by the fixed step).
std::chrono::system_clock::duration SinceStart() {
  return std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(kb::Time::realtimeSinceStartup()));
}

}  // namespace

KB_REGISTER(AdsManager, s) {
  s.Field("adsGapTime", &AdsManager::adsGapTime);
  s.Field("appOpenGapTime", &AdsManager::appOpenGapTime);
  s.Field("AutoInterstitialPlay", &AdsManager::AutoInterstitialPlay);
  s.Field("DebugLog", &AdsManager::DebugLog);
}

void AdsManager::ResetRun() {
  inst = nullptr;
  BannerAllowed = false;
  interstitialAdsAllowed = false;
  isInternetAvailable = false;
  bannerShowing = false;
  CanCheckAdButtonAdAvailability = false;
  BannerAdUnitId.reset();
  InterstitialAdUnitId.reset();
  RewardedAdUnitId.reset();
  intertstitialAdsCount = 0;
}

const std::string& AdsManager::UnitText(const std::optional<std::string>& adUnitId) {
  static const std::string none;
  return adUnitId ? *adUnitId : none;
}

void AdsManager::DebugLogs(std::string_view DebugString) const {
  if (DebugLog) kb::Log::Info(DebugString);
}

// ---- deferred calls ----

std::optional<kb::CancellationSource>& AdsManager::HandleOf(Deferred kind) {
  switch (kind) {
    case Deferred::Initialiser:
      return InitialiserDis;
    case Deferred::InterstitialLoad:
      return IReqDis;
    case Deferred::RewardedLoad:
      return RReqDis;
    case Deferred::InterstitialShow:
      return IShoDis;
    case Deferred::RewardedShow:
      break;
  }
  return RShoDis;
}

void AdsManager::Cancel(Deferred kind) {
  auto& handle = HandleOf(kind);
  if (handle) handle->Cancel();
  handle.reset();
}

void AdsManager::Defer(Deferred kind, std::function<void()> call) {
  // The pending call of this kind is dropped; the handle starts again for the new one.
  auto& handle = HandleOf(kind);
  if (handle) {
    handle->Cancel();
    handle->Renew();
  } else {
    handle.emplace();
  }
  // Held: reloads repeated all through play allocate nothing for the wait once warm.
  auto run =
      kb::HeldCall([self = kb::Ref<AdsManager>(this), token = handle->Token(), call = std::move(call)] {
        if (self && !token.IsCancelled()) call();
      });
  // Queued even when the task is long done, so the call never runs inside the request.
  if (heavyMethod.IsCompleted()) {
    kb::MainThread::Post(std::move(run));
  } else {
    _waitingForStartUp.push_back(std::move(run));
  }
}

void AdsManager::RunWaitingCalls() {
  auto waiting = std::move(_waitingForStartUp);
  _waitingForStartUp.clear();
  for (auto& call : waiting) call();
}

// ---- creation and start-up ----

void AdsManager::Awake() {
  // Whole seconds of the local clock fall on whole seconds after creation, so a headless run
  // stamps the same seconds on every run.
  _clockOrigin = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) - SinceStart();
  // The start-up task: a wait on the engine's real-time clock, so a headless run sees it end
  // after the same number of frames every time.
  kb::Task<int> task;
  kb::Tasks::Delay(kStartUpTaskSeconds).OnComplete([task](const bool&) { task.Complete(kStartUpTaskValue); });
  heavyMethod = task;
  heavyMethod.OnComplete([self = kb::Ref<AdsManager>(this)](const int&) {
    if (self) self->RunWaitingCalls();
  });

  _lastPausedTimeStamp = NowText();
  transform().SetParent(nullptr);
  if (inst && inst.Get() != this) {
    kb::Object::Destroy(gameObject());
    return;
  }
  inst = this;
  _owner = true;
  kb::Object::DontDestroyOnLoad(gameObject());
  interstitialAdsAllowed = true;

  const kb::AdAppConfig& config = kb::AdAppConfig::Current();
  maxSdkKey = config.maxSdkKey;
  BannerAdUnitId_Android = config.bannerAdUnitId;
  InterstitialAdUnitId_Android = config.interstitialAdUnitId;
  RewardedAdUnitId_Android = config.rewardedAdUnitId;
  AppOpenAdUnitId = config.appOpenAdUnitId;
  if (!maxSdkKey || maxSdkKey->empty()) kb::Log::Error("Max Sdk Key is Null");
  if (!BannerAdUnitId_Android || !InterstitialAdUnitId_Android || !RewardedAdUnitId_Android)
    kb::Log::Error("Android Ad IDs are Null");
  BannerAdUnitId = BannerAdUnitId_Android;
  InterstitialAdUnitId = InterstitialAdUnitId_Android;
  RewardedAdUnitId = RewardedAdUnitId_Android;

  StartCoroutine(InternetCheck());
  Invoke("LoadAds", kLoadAdsDelay, [this] { LoadAds(); });
}

void AdsManager::Start() {
  if (!_owner) return;
  kb::AdService& service = Service();
  Watch(service.sdkInitialized, [](AdsManager& self) {
    self.Watch(Service().appOpen.hidden,
               [](AdsManager& me, const std::string& adUnitId, const kb::AdInfo& info) {
                 me.OnAppOpenDismissedEvent(adUnitId, info);
               });
  });
  if (!AppOpenAdUnitId || AppOpenAdUnitId->empty())
    AddOns::Debugger::LogStatus("App Open ID is null or Empty");
  service.SetSdkKey(maxSdkKey.value_or(""));
  CanCheckAdButtonAdAvailability = true;
  _lastPausedTimeStamp = NowText();
}

void AdsManager::LoadAds() {
  Defer(Deferred::Initialiser, [this] {
    kb::AdService& service = Service();
    Watch(service.sdkInitialized, [](AdsManager& self) { self.OnSdkInitialized(); });
    service.SetSdkKey(maxSdkKey.value_or(""));
    if (!service.IsInitialized()) service.InitializeSdk();
  });
}

void AdsManager::OnSdkInitialized() {
  DebugLogs("MAX SDK Initialized");
  isMaxInitialized = true;
  Watch(Service().banner.revenuePaid, [](AdsManager&, const std::string& adUnitId, const kb::AdInfo& info) {
    OnAdRevenuePaidEvent(adUnitId, info);
  });
  RequestBanner();
  ResetAdsTimer();
  InitializeInterstitialAds();
  InitializeRewardedAds();
  Cancel(Deferred::Initialiser);
}

// ---- connectivity ----

kb::Routine AdsManager::InternetCheck() {
  kb::Task<kb::HttpResponse> check;  // one task for every check of the run
  for (;;) {
    co_await kb::NextFrame{};
    const kb::AdAppConfig& config = kb::AdAppConfig::Current();
    kb::Http::Get(config.connectivityUrl, config.connectivityTimeoutSeconds, check);
    const kb::HttpResponse response = co_await check;
    isInternetAvailable = response.success;
    co_await kb::RealSeconds{kConnectivityInterval};
  }
}

// ---- app-open ----

void AdsManager::ShowAppOpenIfReady() {
  const std::string unitId = AppOpenAdUnitId.value_or("");
  if (Service().IsAppOpenAdReady(unitId)) {
    DebugLogs("Showing App Open");
    Service().ShowAppOpenAd(unitId);
  } else {
    DebugLogs("App Open Was not Ready, Reloading it");
    Service().LoadAppOpenAd(unitId);
  }
}

void AdsManager::OnAppOpenDismissedEvent(const std::string& /*adUnitId*/, const kb::AdInfo& /*adInfo*/) {
  Service().LoadAppOpenAd(AppOpenAdUnitId.value_or(""));
}

// ---- the local clock and its time stamps ----

std::chrono::system_clock::time_point AdsManager::Now() const {
  // In the window the local date and time: the engine's real time moves on only by frame steps,
  // each capped, so a loop stalled in the background would hide most of the pause. Headless, the
  // engine's clock stands in for it, so a run repeats frame for frame.
  if (!kb::Application::isHeadless()) return std::chrono::system_clock::now();
  return _clockOrigin + SinceStart();
}

std::string AdsManager::NowText() const {
  const std::time_t t = std::chrono::system_clock::to_time_t(Now());
  std::tm local{};
  localtime_r(&t, &local);
  std::ostringstream out;
  out << std::put_time(&local, kTimeStampFormat);
  return out.str();
}

namespace {

std::optional<std::chrono::system_clock::time_point> ParseTimeStamp(const std::string& text) {
  std::tm local{};
  std::istringstream in(text);
  in >> std::get_time(&local, kTimeStampFormat);
  if (in.fail()) return std::nullopt;
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t);
}

}  // namespace

// ---- pause, focus, quit, destruction ----

void AdsManager::OnApplicationPause(bool paused) {
  if (!_owner) return;
  if (paused) {
    _lastPausedTimeStamp = NowText();
    Analytics::Ad_VideoTimerPause();
    DebugLogs("App Paused=>");
    return;
  }
  if (UIManager::DisplayingSplashScreen) return;
  Analytics::Ad_VideoTimerResume();
  const auto pausedAt = ParseTimeStamp(_lastPausedTimeStamp);
  if (!pausedAt) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Now() - *pausedAt).count();
  if (elapsed > appOpenGapTime) ShowAppOpenIfReady();
}

void AdsManager::OnApplicationFocus(bool focused) {
  if (!_owner) return;
  DebugLogs(std::string("App Focus=> ") + (focused ? "True" : "False"));
}

void AdsManager::OnApplicationQuit() {
  if (!_owner) return;
  DebugLogs("App Quit=> ");
}

void AdsManager::OnDestroy() {
  DebugLogs("OnDistroyCalled=>");
  for (Deferred kind : {Deferred::Initialiser, Deferred::InterstitialLoad, Deferred::RewardedLoad,
                        Deferred::InterstitialShow, Deferred::RewardedShow})
    Cancel(kind);
  _waitingForStartUp.clear();
  for (auto& unsubscribe : _unsubscribe) unsubscribe();
  _unsubscribe.clear();
}

void AdsManager::Update() {
  if (!_owner) return;
  AdvanceGapTimer();
}
