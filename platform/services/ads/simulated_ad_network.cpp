/*
 * Acts as an ad service inside the process: it takes load, show and banner requests, waits the
 * configured delays and answers through events. The three full-screen formats share one path, in
 * which Load starts a timer, FinishLoad draws the outcome, Show uses up the ready ad and
 * EndShowing reports it hidden; one overlay slot serves them all. The banner has its own loop of
 * loading and repeated paid impressions. Delayed steps go through After, and generation numbers
 * make a step that a later request has replaced do nothing. Full-screen loads fail until
 * InitializeSdk has finished with a key set.
 */
#include "platform/services/ads/simulated_ad_network.h"

#include <algorithm>

#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/engine/std_draws.h"
#include "platform/tasks.h"
#include "platform/tasks/task_runtime.h"

namespace kb::ads {

namespace {

// The service's own codes for shows it refuses.
constexpr int kNotInitializedCode = -1;
constexpr int kAlreadyShowingCode = -23;
constexpr int kNotReadyCode = -24;
// Calls recorded before the list first grows: more than a long session makes.
constexpr size_t kCallsReserved = 256;
constexpr size_t kCallTextRoom = 96;  // an operation and a long ad unit identifier
// A session that runs for days keeps its latest calls: the oldest half goes when this many wait.
constexpr size_t kKeptCalls = 4096;

// How the calls of a format are recorded: "LoadInterstitial", "ShowRewardedAd", ...
const char* CallName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return "Interstitial";
    case AdFormat::Rewarded:
      return "RewardedAd";
    case AdFormat::AppOpen:
      return "AppOpenAd";
    case AdFormat::Banner:
      break;
  }
  return "Banner";
}

// Gives 0 when there is no engine, so calls can still be recorded then.
double Now() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->clock().realtime : 0.0;
}

}  // namespace

// Each format points into _settings and at this object's own event members, so a change made
// through settings() counts from the next load or show, and the object must stay at its address.
SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkSettings settings, bool autoClose)
    : _settings(std::move(settings)),
      _autoClose(autoClose),
      _random(_settings.seed),
      _inter{AdFormat::Interstitial, &_settings.interstitial, &interstitial, nullptr},
      _rewarded{AdFormat::Rewarded, &_settings.rewarded, &rewarded, &rewarded},
      _appOpen{AdFormat::AppOpen, &_settings.appOpen, &appOpen, nullptr} {
  _calls.reserve(kCallsReserved);
  _spareTexts.resize(kCallsReserved);
  for (std::string& text : _spareTexts) text.reserve(kCallTextRoom);
  // Every banner refresh fills the same impression: room for its texts from the start.
  _bannerInfo.adUnitIdentifier.reserve(kCallTextRoom);
  for (const std::string& name : _settings.networkNames) _bannerInfo.networkName.reserve(name.size());
}

// Calls still waiting in a timer or in the main thread's queue share this flag; once it is false
// they do nothing, instead of reaching into a destroyed object.
SimulatedAdNetwork::~SimulatedAdNetwork() {
  *_alive = false;
}

template <class F>
void SimulatedAdNetwork::After(double seconds, F fn) {
  // Held: loads and impressions repeated all through play allocate nothing for the wait once warm.
  auto guarded = HeldCall([alive = _alive, fn = std::move(fn)] {
    if (*alive) fn();
  });
  // The timer gets guarded without a move, so it is still there to post when the delay is 0 or no
  // timer could be added.
  if (seconds > 0.0 && detail::AddRealTimer(static_cast<float>(seconds), guarded)) return;
  MainThread::Post(std::move(guarded));
}

// The text is built in room set aside at the start: the calls of a long session allocate nothing.
void SimulatedAdNetwork::Record(std::initializer_list<std::string_view> parts) {
  std::string text;
  // Once the first 256 texts are used up, calls get fresh strings until the first trim below hands
  // old ones back.
  if (!_spareTexts.empty()) {
    text = std::move(_spareTexts.back());
    _spareTexts.pop_back();
  }
  for (std::string_view part : parts) text += part;
  // At 4,096 calls the oldest 2,048 go and the new one is added, which leaves 2,049. Dropping half
  // at once keeps the shifting done by erase rare.
  if (_calls.size() == kKeptCalls) {
    const auto oldest = _calls.begin() + kKeptCalls / 2;
    for (auto c = _calls.begin(); c != oldest; ++c) {
      _spareTexts.push_back(std::move(c->text));
      _spareTexts.back().clear();  // its room is kept for a call to come
    }
    _calls.erase(_calls.begin(), oldest);
  }
  _calls.push_back({std::move(text), Now()});
}

int SimulatedAdNetwork::CountCalls(const std::string& call) const {
  return static_cast<int>(
      std::count_if(_calls.begin(), _calls.end(), [&](const Call& c) { return c.text == call; }));
}

std::optional<double> SimulatedAdNetwork::FirstCallTime(const std::string& call) const {
  for (const Call& c : _calls)
    if (c.text == call) return c.realTime;
  return std::nullopt;
}

int SimulatedAdNetwork::shownCount(AdFormat format) const {
  switch (format) {
    case AdFormat::Interstitial:
      return _inter.shown;
    case AdFormat::Rewarded:
      return _rewarded.shown;
    case AdFormat::AppOpen:
      return _appOpen.shown;
    case AdFormat::Banner:
      break;
  }
  return 0;
}

// A rate of 1 or more, or of 0 or less, decides without a draw and leaves the seeded sequence
// where it was. With a rate of 0.5, a draw of 0.4 succeeds and one of 0.5 fails.
bool SimulatedAdNetwork::Chance(float rate) {
  if (rate >= 1.0f) return true;
  if (rate <= 0.0f) return false;
  return DrawBetween(_random, 0.0f, 1.0f) < rate;
}

// The empty list must be caught before the draw, as size() - 1 would wrap round to the largest
// size_t.
int SimulatedAdNetwork::Pick(const std::vector<int>& codes) {
  if (codes.empty()) return 204;
  return codes[DrawBetween<size_t>(_random, 0, codes.size() - 1)];
}

// The network name is drawn anew here, so two impressions of one ad could name different networks;
// Show makes one for a displayed ad and passes it to all its events.
AdInfo SimulatedAdNetwork::Impression(AdFormat format, const std::string& adUnitId, double revenue) {
  AdInfo info;
  FillImpression(info, format, adUnitId, revenue);
  return info;
}

// Into `info` as it is: texts it already holds keep their room.
void SimulatedAdNetwork::FillImpression(AdInfo& info, AdFormat format, const std::string& adUnitId,
                                        double revenue) {
  info.adUnitIdentifier = adUnitId;
  info.adFormat = ToString(format);
  const auto& names = _settings.networkNames;
  if (names.empty())
    info.networkName.clear();
  else
    info.networkName = names[DrawBetween<size_t>(_random, 0, names.size() - 1)];
  info.revenue = revenue;
}

// ---- start-up ----

void SimulatedAdNetwork::SetSdkKey(const std::string& sdkKey) {
  Record({"SetSdkKey ", MaskedSecret(sdkKey)});
  _sdkKey = sdkKey;
}

// A second call while initialising or afterwards starts nothing, so sdkInitialized is raised once
// at most. After a failure neither flag is set and a new call tries again.
void SimulatedAdNetwork::InitializeSdk() {
  Record({"InitializeSdk"});
  if (_initialized || _initializing) return;
  _initializing = true;
  After(_settings.initialisationDelaySeconds, [this] {
    _initializing = false;
    // The key is read when the delay has run, so one set after InitializeSdk but before that
    // moment still counts.
    if (_sdkKey.empty()) {
      Log::Warning("Ad network: initialisation failed, no SDK key was set");
      return;
    }
    // Set before the event, so a handler of sdkInitialized can load ads at once.
    _initialized = true;
    Log::Info("Ad network: initialised with SDK key " + MaskedSecret(_sdkKey));
    sdkInitialized.Raise();
  });
}

// ---- full-screen formats ----

void SimulatedAdNetwork::Load(Format& f, const std::string& adUnitId) {
  Record({"Load", CallName(f.format), " ", adUnitId});
  if (!_initialized) {
    After(0, [&f, adUnitId] {
      f.events->loadFailed.Raise(adUnitId, {kNotInitializedCode, "Not initialised"});
    });
    return;
  }
  // The load under way answers this request too: two requests, one event.
  if (f.unitId == adUnitId && f.state == LoadState::Loading) return;
  // An ad already waiting is announced again and stays ready; nothing is loaded.
  if (f.unitId == adUnitId && f.state == LoadState::Ready) {
    After(0, [this, &f, adUnitId] { f.events->loaded.Raise(adUnitId, Impression(f.format, adUnitId, 0.0)); });
    return;
  }
  // Another unit replaces whatever the format was loading or held, as each format keeps one ad.
  f.unitId = adUnitId;
  f.state = LoadState::Loading;
  const uint64_t generation = ++f.loadGeneration;
  After(f.settings->loadLatencySeconds, [this, &f, generation] { FinishLoad(f, generation); });
}

void SimulatedAdNetwork::FinishLoad(Format& f, uint64_t generation) {
  // If unit A's load takes number 1 and unit B's takes 2 before A's latency is over, A's timer
  // finds 2 here and ends without an event.
  if (generation != f.loadGeneration || f.state != LoadState::Loading) return;
  // A copy, as a handler may load again; kept, like the impression, so a load allocates nothing.
  _finishedUnitId = f.unitId;
  const std::string& unitId = _finishedUnitId;
  if (!_settings.online) {
    f.state = LoadState::Empty;
    f.events->loadFailed.Raise(unitId, {_settings.offlineErrorCode, "No network"});
  } else if (Chance(f.settings->fillRate)) {
    // As in the failing branches, the state changes before the event, so a handler can ask for
    // readiness, show or load from inside it.
    f.state = LoadState::Ready;
    FillImpression(_finishedInfo, f.format, unitId, 0.0);
    f.events->loaded.Raise(unitId, _finishedInfo);
  } else {
    f.state = LoadState::Empty;
    f.events->loadFailed.Raise(unitId, {Pick(f.settings->loadErrorCodes), "No fill"});
  }
}

bool SimulatedAdNetwork::IsReady(const Format& f, const std::string& adUnitId) const {
  return f.state == LoadState::Ready && f.unitId == adUnitId;
}

// An ad refused because another is showing stays loaded, whereas one that passes both checks is
// used up even if its display fails.
void SimulatedAdNetwork::Show(Format& f, const std::string& adUnitId) {
  Record({"Show", CallName(f.format), " ", adUnitId});
  // The unit id is captured by copy, as the caller's string may be gone when the event is raised.
  auto fail = [this, &f, adUnitId](int code, const char* why) {
    After(0, [this, &f, adUnitId, code, why] {
      f.events->displayFailed.Raise(adUnitId, {code, why}, Impression(f.format, adUnitId, 0.0));
    });
  };
  if (_showing) return fail(kAlreadyShowingCode, "Another ad is showing");
  if (!IsReady(f, adUnitId)) return fail(kNotReadyCode, "Ad not ready");
  f.state = LoadState::Empty;  // a shown or failed ad is used up
  // A code from FailNextShow wins, skips the draw and works once. Shows refused above leave it
  // waiting.
  if (_failNextShow || Chance(f.settings->displayFailureRate)) {
    const int code = _failNextShow.value_or(f.settings->displayErrorCode);
    _failNextShow.reset();
    return fail(code, "Display failed");
  }
  ++f.shown;
  // With the default settings an ad shown at 12 s ends, and becomes closable, at 17 s.
  const double now = Now();
  // Ties the end timer and any close request to this showing, so one left over from an ad closed
  // early cannot end the next ad.
  const uint64_t generation = ++_showGeneration;
  const AdInfo info = Impression(f.format, adUnitId, f.settings->revenuePerImpression);
  _showing = Showing{
      &f,    adUnitId,  info, now, now + f.settings->adLengthSeconds, now + f.settings->closableAfterSeconds,
      false, generation};
  After(0, [&f, adUnitId, info] {
    f.events->displayed.Raise(adUnitId, info);
    f.events->revenuePaid.Raise(adUnitId, info);
  });
  // Reward and automatic closing hang on the same timer. If the ad was closed before its length
  // had run, the number check stops both, so no reward is granted.
  After(f.settings->adLengthSeconds, [this, generation] {
    if (!_showing || _showing->generation != generation) return;
    Format& shown = *_showing->format;
    if (shown.rewardedEvents && !_showing->rewardGranted) {
      // Set before the event, so overlay() already reports the reward to the handler.
      _showing->rewardGranted = true;
      shown.rewardedEvents->receivedReward.Raise(_showing->unitId, {"coins", 1}, _showing->info);
    }
    if (_autoClose) EndShowing(generation);
  });
}

void SimulatedAdNetwork::EndShowing(uint64_t generation) {
  if (!_showing || _showing->generation != generation) return;
  // Copied and cleared before the event, so a handler of hidden can show another ad without being
  // refused because this one is still showing.
  const Showing ended = *_showing;
  _showing.reset();
  ended.format->events->hidden.Raise(ended.unitId, ended.info);
}

std::optional<AdOverlay> SimulatedAdNetwork::overlay() const {
  if (!_showing) return std::nullopt;
  const double now = Now();
  AdOverlay o;
  o.format = _showing->format->format;
  o.secondsLeft = static_cast<float>(std::max(0.0, _showing->endsAt - now));
  // The end of the ad also makes it closable: with a length of 5 s and closableAfterSeconds of 8,
  // the button comes at 5 s.
  o.closable = now >= _showing->closableAt || now >= _showing->endsAt;
  o.rewardGranted = _showing->rewardGranted;
  return o;
}

// The ad closes at the next drain, as a real one closes after the tap has been handled.
void SimulatedAdNetwork::CloseOverlay() {
  if (!_showing) return;
  Record({"CloseOverlay"});
  const uint64_t generation = _showing->generation;
  After(0, [this, generation] { EndShowing(generation); });
}

// ---- the banner ----

void SimulatedAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  Record({"CreateBanner ", adUnitId});
  _banner.created = true;
  _banner.adUnitId = adUnitId;
  _banner.position = position;
  // A load or retry already waiting reads the unit id when it ends, so it serves the new banner
  // too; a second timer would start a second retry loop.
  if (_bannerLoading) return;
  _bannerLoading = true;
  After(_settings.banner.loadLatencySeconds, [this] { BannerLoaded(); });
}

void SimulatedAdNetwork::BannerLoaded() {
  _bannerLoading = false;
  // A copy, because a handler may create another banner while the event is being raised.
  const std::string unitId = _banner.adUnitId;
  if (!_settings.online || !Chance(_settings.banner.fillRate)) {
    const int code = _settings.online ? Pick(_settings.banner.loadErrorCodes) : _settings.offlineErrorCode;
    banner.loadFailed.Raise(unitId, {code, _settings.online ? "No fill" : "No network"});
    // A banner keeps trying by itself, at its refresh interval.
    _bannerLoading = true;
    After(_settings.banner.refreshSeconds, [this] { BannerLoaded(); });
    return;
  }
  _banner.filled = true;
  banner.loaded.Raise(unitId, Impression(AdFormat::Banner, unitId, 0.0));
  // The new number ends impressions scheduled earlier, so a banner loaded again while visible is
  // still paid by one loop.
  if (_banner.visible) BannerImpression(++_bannerGeneration);
}

// Pays one impression and schedules the next under the same number. Hiding the banner or starting
// a new loop changes the number, and the waiting call then ends at the check.
void SimulatedAdNetwork::BannerImpression(uint64_t generation) {
  if (generation != _bannerGeneration || !_banner.visible || !_banner.filled) return;
  FillImpression(_bannerInfo, AdFormat::Banner, _banner.adUnitId, _settings.banner.revenuePerImpression);
  banner.revenuePaid.Raise(_banner.adUnitId, _bannerInfo);
  After(_settings.banner.refreshSeconds, [this, generation] { BannerImpression(generation); });
}

void SimulatedAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
  Record({"SetBannerBackgroundColor ", adUnitId});
  if (_banner.created && _banner.adUnitId == adUnitId) _banner.background = color;
}

void SimulatedAdNetwork::ShowBanner(const std::string& adUnitId) {
  Record({"ShowBanner ", adUnitId});
  // A banner already visible is left alone; otherwise a repeated call would pay an extra
  // impression and restart the refresh interval.
  if (!_banner.created || _banner.adUnitId != adUnitId || _banner.visible) return;
  _banner.visible = true;
  // A banner not yet filled earns nothing here: BannerLoaded pays the first impression when it
  // finds it visible.
  if (_banner.filled) {
    const uint64_t generation = ++_bannerGeneration;
    After(0, [this, generation] { BannerImpression(generation); });
  }
}

void SimulatedAdNetwork::HideBanner(const std::string& adUnitId) {
  Record({"HideBanner ", adUnitId});
  if (!_banner.created || _banner.adUnitId != adUnitId) return;
  _banner.visible = false;
  // Puts the waiting refresh out of date, so hiding and showing again within one interval leaves a
  // single loop.
  ++_bannerGeneration;
}

}  // namespace kb::ads
