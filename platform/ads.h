#pragma once
// The ad-mediation service: SDK key and initialisation; interstitial, rewarded and app-open ads
// (load, is-ready, show); one banner; revenue with impression data for every paid impression.
//
// Everything is called on the main thread, and every notification is raised on the main thread,
// at a later frame than the call that caused it (never inside the call). Subscribers are called
// in the order they subscribed; subscribing the same handler twice calls it twice.
//
// AdService::Get() is a test's override when one is set, otherwise the simulated ad network of
// the current engine (platform/services/ads), configured by assets/settings/ads.json.
// Showing a full-screen ad raises no pause or focus notification: on a phone the ad plays over
// the running game, which keeps its focus, and the game-analytics video timer keeps running.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/math.h"

namespace kb {

// A notification with any number of subscribers.
template <class... Args>
class AdSignal {
 public:
  using Handler = std::function<void(const Args&...)>;
  using Id = uint64_t;

  Id Subscribe(Handler handler) {
    _handlers.emplace_back(++_lastId, std::make_shared<const Handler>(std::move(handler)));
    _spare.reserve(_handlers.size());  // the list a raise fills: room set aside as handlers come
    return _lastId;
  }
  void Unsubscribe(Id id) {
    std::erase_if(_handlers, [id](const auto& h) { return h.first == id; });
  }
  // Handlers that subscribe or unsubscribe while it runs take effect at the next raise. The
  // handlers it calls are shared, and the list of them is kept between raises: raising allocates
  // nothing once warm.
  void Raise(const Args&... args) const {
    std::vector<std::shared_ptr<const Handler>> calling = std::move(_spare);  // a nested raise: none
    calling.clear();
    for (const auto& [id, handler] : _handlers) calling.push_back(handler);
    for (const auto& handler : calling) (*handler)(args...);
    calling.clear();
    if (calling.capacity() > _spare.capacity()) _spare = std::move(calling);
  }
  size_t size() const { return _handlers.size(); }

 private:
  std::vector<std::pair<Id, std::shared_ptr<const Handler>>> _handlers;
  mutable std::vector<std::shared_ptr<const Handler>> _spare;
  Id _lastId = 0;
};

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };
// The impression data's format text: "BANNER", "INTER", "REWARDED", "APPOPEN".
const char* ToString(AdFormat format);

// What the service tells about an ad, and for a paid impression what it earned.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;
  std::string networkName;
  double revenue = 0.0;  // US dollars; 0 until the ad has earned
};

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

enum class BannerPosition { TopCenter, BottomCenter };

// A full-screen ad on screen, for the window to draw and the runner to report.
struct AdOverlay {
  AdFormat format = AdFormat::Interstitial;
  float secondsLeft = 0.0f;  // of the ad's length, on the engine's real-time clock
  bool closable = false;     // the close button shows
  bool rewardGranted = false;
};

// The banner as the player sees it.
struct BannerView {
  bool created = false;
  bool visible = false;  // shown and not hidden since
  bool filled = false;   // an ad has loaded into it
  BannerPosition position = BannerPosition::BottomCenter;
  Color background = Color::clear();
  std::string adUnitId;
};

// Notifications of a full-screen format. Each carries the ad unit identifier first.
struct FullScreenAdEvents {
  AdSignal<std::string, AdInfo> loaded;
  AdSignal<std::string, AdError> loadFailed;
  AdSignal<std::string, AdError, AdInfo> displayFailed;
  AdSignal<std::string, AdInfo> displayed;
  AdSignal<std::string, AdInfo> hidden;  // closed
  AdSignal<std::string, AdInfo> revenuePaid;
};

struct RewardedAdEvents : FullScreenAdEvents {
  AdSignal<std::string, AdReward, AdInfo> receivedReward;
};

struct BannerAdEvents {
  AdSignal<std::string, AdInfo> loaded;
  AdSignal<std::string, AdError> loadFailed;
  AdSignal<std::string, AdInfo> revenuePaid;
};

class AdService {
 public:
  virtual ~AdService() = default;

  static AdService& Get();
  static std::shared_ptr<AdService> Shared();
  // Replaces the service until called again with nullptr (tests install their own this way).
  static void Override(std::shared_ptr<AdService> service);

  // ---- start-up ----
  virtual void SetSdkKey(const std::string& sdkKey) = 0;
  // Without ad unit list. `sdkInitialized` follows once the service is up.
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;
  AdSignal<> sdkInitialized;

  // ---- full-screen formats ----
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;
  FullScreenAdEvents interstitial;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
  RewardedAdEvents rewarded;

  virtual void LoadAppOpenAd(const std::string& adUnitId) = 0;
  virtual bool IsAppOpenAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowAppOpenAd(const std::string& adUnitId) = 0;
  FullScreenAdEvents appOpen;

  // ---- the banner ----
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  BannerAdEvents banner;

  // ---- what is on screen ----
  // The full-screen ad showing, if any. While one shows it takes every tap: nothing reaches the
  // game beneath. Both are read every frame and allocate nothing.
  virtual std::optional<AdOverlay> overlay() const = 0;
  virtual const BannerView& bannerView() const = 0;
  // The player pressed the overlay's close button.
  virtual void CloseOverlay() = 0;
};

// The game's own ad configuration (the SDK key, the ad unit identifiers, the connectivity page),
// read from the "app" and "connectivity" sections of assets/settings/ads.json. An identifier
// absent from the file is missing; an empty text is present.
struct AdAppConfig {
  std::optional<std::string> maxSdkKey;
  std::optional<std::string> bannerAdUnitId;
  std::optional<std::string> interstitialAdUnitId;
  std::optional<std::string> rewardedAdUnitId;
  std::optional<std::string> appOpenAdUnitId;
  std::string connectivityUrl;
  float connectivityTimeoutSeconds = 10.0f;

  // A test's or the runner's override, else the file of the current engine. Headless, the page
  // the file names is answered by the simulated network (see platform/services/ads) and never
  // reached: only an overridden address makes a real request.
  static const AdAppConfig& Current();
  static void Override(std::optional<AdAppConfig> config);
};

// A secret as it may appear in a log: its first four characters and its length.
std::string MaskedSecret(const std::string& secret);

}  // namespace kb
