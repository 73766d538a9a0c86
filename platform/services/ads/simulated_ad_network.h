#pragma once
// The local stand-in of the ad-mediation service. Loads take their latency and succeed by the
// fill rate or fail with one of the configured error codes; offline every load fails with the
// offline code. A shown full-screen ad is an overlay: its impression is paid at once, a rewarded
// ad grants its reward when its length has run, and headless the overlay closes itself then (in
// the window the player closes it with the close button). The banner earns when shown and at
// every refresh while it shows. Every delay runs on the engine's real-time clock, so headless runs
// repeat frame for frame; random choices come from the settings' seed.
//
// Tests make one directly, with their own settings, and install it with AdService::Override; it
// records every call it receives.
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/services/ads/ad_settings.h"

namespace kb::ads {

class SimulatedAdNetwork final : public AdService {
 public:
  // `autoClose`: full-screen ads close themselves at their end (headless); otherwise they wait for
  // CloseOverlay.
  SimulatedAdNetwork(AdNetworkSettings settings, bool autoClose);
  ~SimulatedAdNetwork() override;

  void SetSdkKey(const std::string& sdkKey) override;
  void InitializeSdk() override;
  bool IsInitialized() const override { return _initialized; }

  void LoadInterstitial(const std::string& adUnitId) override { Load(_inter, adUnitId); }
  bool IsInterstitialReady(const std::string& adUnitId) const override { return IsReady(_inter, adUnitId); }
  void ShowInterstitial(const std::string& adUnitId) override { Show(_inter, adUnitId); }
  void LoadRewardedAd(const std::string& adUnitId) override { Load(_rewarded, adUnitId); }
  bool IsRewardedAdReady(const std::string& adUnitId) const override { return IsReady(_rewarded, adUnitId); }
  void ShowRewardedAd(const std::string& adUnitId) override { Show(_rewarded, adUnitId); }
  void LoadAppOpenAd(const std::string& adUnitId) override { Load(_appOpen, adUnitId); }
  bool IsAppOpenAdReady(const std::string& adUnitId) const override { return IsReady(_appOpen, adUnitId); }
  void ShowAppOpenAd(const std::string& adUnitId) override { Show(_appOpen, adUnitId); }

  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, Color color) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;

  std::optional<AdOverlay> overlay() const override;
  const BannerView& bannerView() const override { return _banner; }
  void CloseOverlay() override;

  // ---- for tests ----
  AdNetworkSettings& settings() { return _settings; }
  // The next show of a full-screen ad fails to display with this code.
  void FailNextShow(int errorCode) { _failNextShow = errorCode; }
  // Full-screen ads shown (displayed) so far, by format.
  int shownCount(AdFormat format) const;
  // Every call received, as "Operation adUnitId" ("InitializeSdk" alone), in order, with the
  // engine's real time it came at: the latest 2,048 to 4,096 of them in a very long session.
  struct Call {
    std::string text;
    double realTime = 0.0;
  };
  const std::vector<Call>& calls() const { return _calls; }
  int CountCalls(const std::string& call) const;
  // When the first such call came; nullopt if none did.
  std::optional<double> FirstCallTime(const std::string& call) const;

  // Headless answer of the connectivity page, from the settings' "online".
  bool online() const { return _settings.online; }

 private:
  enum class LoadState { Empty, Loading, Ready };
  struct Format {
    AdFormat format;
    FullScreenFormatSettings* settings;
    FullScreenAdEvents* events;
    RewardedAdEvents* rewardedEvents;  // rewarded only
    std::string unitId;                // of the ad loading or ready
    LoadState state = LoadState::Empty;
    uint64_t loadGeneration = 0;
    int shown = 0;
  };
  struct Showing {
    Format* format;
    std::string unitId;
    AdInfo info;
    double startedAt = 0, endsAt = 0, closableAt = 0;
    bool rewardGranted = false;
    uint64_t generation = 0;
  };

  void Load(Format& f, const std::string& adUnitId);
  bool IsReady(const Format& f, const std::string& adUnitId) const;
  void Show(Format& f, const std::string& adUnitId);
  void EndShowing(uint64_t generation);
  void FinishLoad(Format& f, uint64_t generation);
  void BannerLoaded();
  void BannerImpression(uint64_t generation);
  AdInfo Impression(AdFormat format, const std::string& adUnitId, double revenue);
  void FillImpression(AdInfo& info, AdFormat format, const std::string& adUnitId, double revenue);
  bool Chance(float rate);
  int Pick(const std::vector<int>& codes);
  // Runs fn on the main thread after `seconds` of engine real time (at the next drain for 0),
  // unless this network has gone by then.
  template <class F>
  void After(double seconds, F fn);
  void Record(std::initializer_list<std::string_view> parts);

  AdNetworkSettings _settings;
  bool _autoClose;
  std::mt19937 _random;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::string _sdkKey;
  bool _initialized = false, _initializing = false;
  Format _inter, _rewarded, _appOpen;
  std::optional<Showing> _showing;
  uint64_t _showGeneration = 0;
  std::optional<int> _failNextShow;
  BannerView _banner;
  uint64_t _bannerGeneration = 0;
  bool _bannerLoading = false;
  std::vector<Call> _calls;
  std::vector<std::string> _spareTexts;  // empty, with room, for the texts of calls to come
  // The ad unit and impression of the load that finished last (see FinishLoad).
  std::string _finishedUnitId;
  AdInfo _finishedInfo;
  AdInfo _bannerInfo;  // of the banner's last paid impression: refreshes reuse its texts
};

}  // namespace kb::ads
