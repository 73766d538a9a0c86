#include "analytics/EventsHandler.h"

#include <chrono>

#include "analytics/Analytics.h"
#include "game/Prefs.h"
#include "platform/event_analytics.h"
#include "platform/prefs.h"

namespace {

constexpr const char* kFirstTimePlayKey = "IsFirstTimePlay";

// Day of the year in UTC, 1 to 366.
int TodayUtcDayOfYear() {
  using namespace std::chrono;
  const sys_days today = floor<days>(system_clock::now());
  const year_month_day ymd{today};
  return static_cast<int>((today - sys_days{ymd.year() / January / 1}).count()) + 1;
}

std::string ReasonName(RewardAdsReason reason) {
  const int value = static_cast<int>(reason);
  if (const std::string* name = DescribeEnum(reason).NameOf(value)) return *name;
  // A value outside the table is reported by its number, as an enumerator without a name would.
  return std::to_string(value);
}

}  // namespace

EventsHandler* EventsHandler::Instance = nullptr;
int EventsHandler::_installDay = 0;

KB_REGISTER(EventsHandler, s) {}

void EventsHandler::Awake() {
  // The newer handler wins: the older one goes with its whole object.
  if (Instance && Instance != this) kb::Object::Destroy(Instance->gameObject());
  Instance = this;
  kb::EventAnalyticsService& service = kb::EventAnalyticsService::Get();
  if (!service.IsInitialized()) service.Initialize();
}

void EventsHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void EventsHandler::Start() {
  kb::PrefsStore& prefs = kb::PrefsStore::Instance();
  if (!prefs.HasKey(kFirstTimePlayKey)) {
    prefs.SetInt(kFirstTimePlayKey, 1);
    AddOns::Prefs::SetInstallDay(TodayUtcDayOfYear());
    LogEvent("launch_first_time");
    if (Analytics::inst) Analytics::GA_DesignEvent("launch_first_time");
  }
  _installDay = AddOns::Prefs::InstallDay();
}

void EventsHandler::OnApplicationFocus(bool focused) {
  // Straight to the service: every handler alive hears the focus change.
  kb::EventAnalyticsService::Get().CustomEvent(focused ? "session_start" : "session_end");
}

void EventsHandler::LogEvent(const std::string& eventName, const kb::EventParams* details) {
  if (!Instance) return;
  kb::EventAnalyticsService& service = kb::EventAnalyticsService::Get();
  if (details) {
    service.CustomEvent(eventName, *details);
  } else {
    service.CustomEvent(eventName);
  }
}

void EventsHandler::SendRewardedAdEvent(RewardAdsReason rewardAdsReason) {
  kb::EventParams details;
  details.Set("reason", ReasonName(rewardAdsReason));
  LogEvent("ads_rewarded_shown", &details);
  if (Analytics::inst) {
    kb::Log::Info("Event 8");
    Analytics::GA_DesignEvent("ads_rewarded_shown");
  }
}

void EventsHandler::UpdateUserProperties() {}

void EventsHandler::SetUserProperties(const kb::EventParams& /*userProperties*/) {}
