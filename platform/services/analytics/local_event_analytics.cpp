/*
 * Records each event-analytics call as a Json object in the shared log; the only state that
 * changes is a flag that Initialize sets and IsInitialized reports. Events are recorded whether or
 * not Initialize has run.
 */
#include "platform/services/analytics/local_event_analytics.h"

namespace kb::analytics {

LocalEventAnalytics::LocalEventAnalytics(std::shared_ptr<CallLog> log, EventAnalyticsSettings settings)
    : _log(std::move(log)), _settings(std::move(settings)) {}

bool LocalEventAnalytics::IsInitialized() {
  // Read once, so the recorded result and the returned one agree even if Initialize runs on
  // another thread meanwhile.
  const bool initialized = _initialized.load();
  Json call = NewCall("is_initialized");
  call["result"] = initialized;
  _log->Append(call);
  return initialized;
}

void LocalEventAnalytics::Initialize() {
  _initialized = true;
  Json call = NewCall("initialize");
  call["game_id"] = MaskKey(_settings.gameId);
  call["secret_key"] = MaskKey(_settings.secretKey);
  _log->Append(call);
}

void LocalEventAnalytics::CustomEvent(const std::string& eventName) {
  Json call = NewCall("custom_event");
  call["event_name"] = eventName;
  _log->Append(call);
}

void LocalEventAnalytics::CustomEvent(const std::string& eventName, const EventParams& parameters) {
  Json call = NewCall("custom_event");
  call["event_name"] = eventName;
  call["parameters"] = ToJson(parameters);
  _log->Append(call);
}

}  // namespace kb::analytics
