/*
 * Starts the mobile-analytics service and sends level events, named events and count milestones to
 * it. Start asks for a dependency check, and its continuation sets the service up only when the
 * dependencies are available. The milestone methods advance a counter in the preference store
 * through Step and pass any event name it returns to CustomEvent. The level and login senders call
 * the service directly, without the exception handling that CustomEvent has.
 */
#include "analytics/FireManager.h"

#include <array>
#include <exception>
#include <memory>

#include "platform/mobile_analytics.h"
#include "platform/prefs.h"

namespace ma = kb::mobile_analytics;

namespace {

struct Milestone {
  // The stored count before the current step, one less than the number being celebrated: 9 belongs
  // to the tenth.
  int countBefore;
  const char* eventName;
};

constexpr std::array<Milestone, 3> kLevelMilestones{{
    {9, "_10LevelsCompleted"},
    {24, "_25LevelsCompleted"},
    {99, "_100LevelsCompleted"},
}};
constexpr std::array<Milestone, 4> kInterMilestones{{
    {9, "_10InterstitalAds"},
    {24, "_25InterstitalAds"},
    {49, "_50InterstitalAds"},
    {99, "_100InterstitalAds"},
}};
constexpr std::array<Milestone, 4> kVideoMilestones{{
    {9, "_10RewardedAds"},
    {24, "_25RewardedAds"},
    {49, "_50RewardedAds"},
    {99, "_100RewardedAds"},
}};

// Runs on the dependency check's worker: touches only the service and the engine log.
void InitializeService(kb::MobileAnalyticsService& service) {
  // Collection is switched on before the user property and the login event are sent.
  service.SetAnalyticsCollectionEnabled(true);
  kb::Log::Info("Enabling firebase Analytics===>");
  service.SetUserProperty(ma::kUserPropertySignUpMethod, "Google");
  kb::Log::Info("Set user properties===>");
  service.LogEvent(ma::kEventLogin);
}

// Advances the stored count; the milestone of the count before the step, if any, is returned.
template <size_t N>
const char* Step(const char* counterKey, const std::array<Milestone, N>& milestones) {
  kb::PrefsStore& prefs = kb::PrefsStore::Instance();
  const int n = prefs.GetInt(counterKey, 0);
  // The count is saved whether or not a milestone matches. With 24 stored, this writes 25 and
  // returns the entry for 24; the next call finds 25 and returns null, so a milestone comes up
  // once as long as the stored count is kept.
  prefs.SetInt(counterKey, n + 1);
  for (const Milestone& m : milestones)
    if (m.countBefore == n) return m.eventName;
  return nullptr;
}

}  // namespace

FireManager* FireManager::inst = nullptr;

KB_REGISTER(FireManager, s) {
  s.Operation("LoginEvent", &FireManager::LoginEvent);
  s.Operation("LevelUp", &FireManager::LevelUp);
  s.Operation("LevelEnd", &FireManager::LevelEnd);
  // The cast selects the one-string overload; the bare name would be ambiguous because CustomEvent
  // has two.
  s.Operation("CustomEvent",
              static_cast<void (FireManager::*)(const std::string&)>(&FireManager::CustomEvent));
  s.Operation("LevelComplete", &FireManager::LevelComplete);
  s.Operation("InterSeen", &FireManager::InterSeen);
  s.Operation("VideoSeen", &FireManager::VideoSeen);
  s.Operation("TestEvents", &FireManager::TestEvents);
}

void FireManager::Awake() {
  inst = this;
}

void FireManager::OnDestroy() {
  if (inst == this) inst = nullptr;
}

void FireManager::Start() {
  // The continuation runs on a worker and may outlive this component: it keeps the service.
  std::shared_ptr<kb::MobileAnalyticsService> service = kb::MobileAnalyticsService::Shared();
  // The lambda captures the shared pointer by value and not `this`, so it must not use members of
  // the component.
  service->CheckAndFixDependenciesAsync([service](kb::DependencyStatus status) {
    // Without the dependencies only an error is logged: the default instance, the user property
    // and the login event are all skipped.
    if (status != kb::DependencyStatus::Available) {
      kb::Log::Error(std::string("Could not resolve all Firebase dependencies===>") + kb::ToString(status));
      return;
    }
    service->DefaultInstance();
    kb::Log::Info("All Firebase dependencies resolved===>");
    InitializeService(*service);
  });
}

void FireManager::LoginEvent() {
  kb::MobileAnalyticsService::Get().LogEvent(ma::kEventLogin);
}

void FireManager::LevelUp(int lvlNumber) {
  kb::MobileAnalyticsService::Get().LogEvent(ma::kEventLevelUp, ma::kParameterLevel, int64_t{lvlNumber});
}

void FireManager::LevelStart(int lvlNumber, const std::string& gameMode) {
  // The game mode, when given, becomes the parameter's name and the level number stays its value:
  // level 3 in mode "hard" is sent as hard = 3.
  const std::string parameter = gameMode.empty() ? ma::kParameterLevel : gameMode;
  kb::MobileAnalyticsService::Get().LogEvent(ma::kEventLevelStart, parameter, int64_t{lvlNumber});
}

void FireManager::LevelEnd(int lvlNumber) {
  kb::MobileAnalyticsService::Get().LogEvent(ma::kEventLevelEnd, ma::kParameterLevel, int64_t{lvlNumber});
}

// Exceptions derived from std::exception are logged and go no further, so a failed send does not
// interrupt the caller. Other thrown types still pass through.
void FireManager::CustomEvent(const std::string& eventName) {
  kb::Log::Info("CustomEvent===>" + eventName);
  try {
    kb::MobileAnalyticsService::Get().LogEvent(eventName);
  } catch (const std::exception& e) {
    kb::Log::Info(std::string("Fire===>") + e.what());
  }
}

// `percent` is passed where the other senders put the parameter name, and `score` is its value,
// widened to double.
void FireManager::CustomEvent(const std::string& eventName, const std::string& percent, float score) {
  try {
    kb::MobileAnalyticsService::Get().LogEvent(eventName, percent, static_cast<double>(score));
  } catch (const std::exception& e) {
    kb::Log::Info(std::string("Fire===>") + e.what());
  }
}

// Most calls only advance the stored count; an event goes out when Step finds a milestone. The two
// advertisement counters below work the same way under their own keys.
void FireManager::LevelComplete() {
  if (const char* milestone = Step("FireLvlCompleted", kLevelMilestones)) CustomEvent(milestone);
}

void FireManager::InterSeen() {
  if (const char* milestone = Step("FireInterAd", kInterMilestones)) CustomEvent(milestone);
}

void FireManager::VideoSeen() {
  if (const char* milestone = Step("FireVideoAd", kVideoMilestones)) CustomEvent(milestone);
}

// Sends its names straight through CustomEvent, so the stored counters do not move.
void FireManager::TestEvents() {
  static constexpr const char* kNames[] = {
      "LevelsCompleted_10", "LevelsCompleted_25", "LevelsCompleted_100", "InterstitalAds_10",
      "InterstitalAds_25",  "InterstitalAds_50",  "InterstitalAds_100",  "RewardedAds_10",
      "RewardedAds_25",     "RewardedAds_50",     "RewardedAds_100",
  };
  for (const char* name : kNames) CustomEvent(name);
}
