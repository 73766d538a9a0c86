/*
 * Names the game-analytics enums for the record, and implements a service that writes its calls to
 * a log while keeping working timers and a settable remote configuration. _mutex is held only
 * while timers or settings are read or changed, and is released before the record is appended. A
 * timer call is recorded even when it changes nothing, and with several threads the order of
 * records may differ from the order in which the state changed.
 */
#include "platform/services/analytics/local_game_analytics.h"

#include <chrono>
#include <cmath>

#include "platform/engine/engine_core.h"

namespace kb {

const char* ToString(GAProgressionStatus status) {
  switch (status) {
    case GAProgressionStatus::Start:
      return "start";
    case GAProgressionStatus::Complete:
      return "complete";
    case GAProgressionStatus::Fail:
      return "fail";
  }
  // Answers for a value not listed above; with no default in the switch, compilers can warn about
  // an enumerator left out.
  return "undefined";
}

const char* ToString(GAAdAction action) {
  switch (action) {
    case GAAdAction::Show:
      return "show";
    case GAAdAction::Clicked:
      return "clicked";
    case GAAdAction::FailedShow:
      return "failed_show";
    case GAAdAction::RewardReceived:
      return "reward_received";
  }
  return "undefined";
}

const char* ToString(GAAdType adType) {
  switch (adType) {
    case GAAdType::Banner:
      return "banner";
    case GAAdType::Interstitial:
      return "interstitial";
    case GAAdType::RewardedVideo:
      return "rewarded_video";
  }
  return "undefined";
}

const char* ToString(GAAdError error) {
  switch (error) {
    case GAAdError::Unknown:
      return "unknown";
    case GAAdError::Offline:
      return "offline";
    case GAAdError::NoFill:
      return "no_fill";
    case GAAdError::InternalError:
      return "internal_error";
    case GAAdError::InvalidRequest:
      return "invalid_request";
  }
  return "undefined";
}

}  // namespace kb

namespace kb::analytics {

namespace {

// Timers use only the difference of two readings, so the clocks may count from different starts,
// as long as both readings come from the same one.
double EngineRealSeconds() {
  if (Engine::CurrentOrNull()) return Time::realtimeSinceStartup();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// An empty realSeconds selects EngineRealSeconds. A supplied clock is called with _mutex held, so
// it must not call back into this service's timers or settings: the mutex is not recursive.
LocalGameAnalytics::LocalGameAnalytics(std::shared_ptr<CallLog> log, GameAnalyticsSettings settings,
                                       std::function<double()> realSeconds)
    : _log(std::move(log)),
      _realSeconds(realSeconds ? std::move(realSeconds) : EngineRealSeconds),
      _settings(std::move(settings)) {}

// Both change under one lock, so a lookup cannot see the new flag with the old values.
void LocalGameAnalytics::SetRemoteConfigs(bool ready, Json values) {
  std::lock_guard lock(_mutex);
  _settings.remoteConfigsReady = ready;
  _settings.remoteConfigs = std::move(values);
}

void LocalGameAnalytics::Initialize() {
  Json call = NewCall("initialize");
  {
    std::lock_guard lock(_mutex);
    call["game_key"] = MaskKey(_settings.gameKey);
    call["secret_key"] = MaskKey(_settings.secretKey);
  }
  _log->Append(call);
}

void LocalGameAnalytics::AddProgressionEvent(GAProgressionStatus status, const std::string& progression01,
                                             const std::string& progression02,
                                             const std::optional<std::string>& progression03) {
  Json call = NewCall("progression_event");
  call["status"] = ToString(status);
  call["progression01"] = progression01;
  call["progression02"] = progression02;
  // An absent value leaves the key out of the record, while a present but empty one is written as
  // an empty string.
  if (progression03) call["progression03"] = *progression03;
  _log->Append(call);
}

void LocalGameAnalytics::AddDesignEvent(const std::string& eventId) {
  Json call = NewCall("design_event");
  call["event_id"] = eventId;
  _log->Append(call);
}

// Builds the members common to the AddAdEvent overloads without recording them; keys keep their
// insertion order, so an overload's own member comes last.
Json LocalGameAnalytics::AdCall(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                                const std::string& adPlacement) const {
  Json call = NewCall("ad_event");
  call["action"] = ToString(action);
  call["ad_type"] = ToString(adType);
  call["ad_sdk_name"] = adSdkName;
  call["ad_placement"] = adPlacement;
  return call;
}

void LocalGameAnalytics::AddAdEvent(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                                    const std::string& adPlacement) {
  _log->Append(AdCall(action, adType, adSdkName, adPlacement));
}

void LocalGameAnalytics::AddAdEvent(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                                    const std::string& adPlacement, GAAdError noAdReason) {
  Json call = AdCall(action, adType, adSdkName, adPlacement);
  call["no_ad_reason"] = ToString(noAdReason);
  _log->Append(call);
}

void LocalGameAnalytics::AddAdEvent(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                                    const std::string& adPlacement, int64_t duration) {
  Json call = AdCall(action, adType, adSdkName, adPlacement);
  call["duration"] = duration;
  _log->Append(call);
}

void LocalGameAnalytics::TimerCall(const char* operation, const std::string& key) {
  Json call = NewCall(operation);
  call["key"] = key;
  _log->Append(call);
}

void LocalGameAnalytics::StartTimer(const std::string& key) {
  {
    std::lock_guard lock(_mutex);
    // Starting a key that already exists restarts it: the time it had gathered is dropped.
    _timers[key] = Timer{0.0, _realSeconds()};
  }
  TimerCall("start_timer", key);
}

void LocalGameAnalytics::PauseTimer(const std::string& key) {
  {
    std::lock_guard lock(_mutex);
    auto it = _timers.find(key);
    if (it != _timers.end() && it->second.runningSince) {
      // Moves the current run into the total. Started at 10.0 and paused at 12.5, a timer holds
      // 2.5; resumed at 20.0 and stopped at 21.0, it gives 3.5 seconds, or 3500 ms.
      it->second.accumulated += _realSeconds() - *it->second.runningSince;
      it->second.runningSince.reset();
    }
  }
  TimerCall("pause_timer", key);
}

void LocalGameAnalytics::ResumeTimer(const std::string& key) {
  {
    std::lock_guard lock(_mutex);
    auto it = _timers.find(key);
    // A timer already running keeps its start; moving it would lose the time since then.
    if (it != _timers.end() && !it->second.runningSince) it->second.runningSince = _realSeconds();
  }
  TimerCall("resume_timer", key);
}

// Returns the milliseconds run, pauses excluded, and forgets the timer; an unknown key, or a
// second stop, gives 0.
int64_t LocalGameAnalytics::StopTimer(const std::string& key) {
  int64_t elapsedMs = 0;
  {
    std::lock_guard lock(_mutex);
    auto it = _timers.find(key);
    if (it != _timers.end()) {
      double seconds = it->second.accumulated;
      if (it->second.runningSince) seconds += _realSeconds() - *it->second.runningSince;
      // Rounded to the nearest, not cut: 1.2346 seconds give 1235.
      elapsedMs = std::llround(seconds * 1000.0);
      _timers.erase(it);
    }
  }
  Json call = NewCall("stop_timer");
  call["key"] = key;
  call["result"] = elapsedMs;
  _log->Append(call);
  return elapsedMs;
}

// Only records: the ready flag and the values change through SetRemoteConfigs alone.
void LocalGameAnalytics::OnRemoteConfigsUpdated() {
  _log->Append(NewCall("on_remote_configs_updated"));
}

bool LocalGameAnalytics::IsRemoteConfigsReady() {
  bool ready;
  {
    std::lock_guard lock(_mutex);
    ready = _settings.remoteConfigsReady;
  }
  Json call = NewCall("is_remote_configs_ready");
  call["result"] = ready;
  _log->Append(call);
  return ready;
}

std::string LocalGameAnalytics::GetRemoteConfigsValueAsString(const std::string& key,
                                                              const std::string& defaultValue) {
  std::string value = defaultValue;
  {
    std::lock_guard lock(_mutex);
    // Nothing is known before the configuration is ready: the default answers.
    auto it = _settings.remoteConfigs.find(key);
    // A value that is not a string counts as missing: a stored number 5 gives the default, not
    // "5".
    if (_settings.remoteConfigsReady && it != _settings.remoteConfigs.end() && it->is_string())
      value = it->get<std::string>();
  }
  Json call = NewCall("get_remote_configs_value_as_string");
  call["key"] = key;
  call["default_value"] = defaultValue;
  call["result"] = value;
  _log->Append(call);
  return value;
}

}  // namespace kb::analytics
