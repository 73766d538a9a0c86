#pragma once
// Local stand-in of the game-analytics service: records every call; timers run in real time;
// the remote configuration is the one of its settings.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/game_analytics.h"
#include "platform/services/analytics/call_log.h"
#include "platform/services/analytics/settings.h"

namespace kb::analytics {

class LocalGameAnalytics final : public GameAnalyticsService {
 public:
  // realSeconds: the clock of the timers (default: the engine's real time since start-up).
  LocalGameAnalytics(std::shared_ptr<CallLog> log, GameAnalyticsSettings settings,
                     std::function<double()> realSeconds = {});

  // What a remote fetch would have brought; tests set it directly.
  void SetRemoteConfigs(bool ready, Json values);

  void Initialize() override;
  void AddProgressionEvent(GAProgressionStatus status, const std::string& progression01,
                           const std::string& progression02,
                           const std::optional<std::string>& progression03) override;
  void AddDesignEvent(const std::string& eventId) override;
  void AddAdEvent(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                  const std::string& adPlacement) override;
  void AddAdEvent(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                  const std::string& adPlacement, GAAdError noAdReason) override;
  void AddAdEvent(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                  const std::string& adPlacement, int64_t duration) override;
  void StartTimer(const std::string& key) override;
  void PauseTimer(const std::string& key) override;
  void ResumeTimer(const std::string& key) override;
  int64_t StopTimer(const std::string& key) override;
  void OnRemoteConfigsUpdated() override;
  bool IsRemoteConfigsReady() override;
  std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) override;

 private:
  struct Timer {
    double accumulated = 0.0;
    std::optional<double> runningSince;
  };
  Json AdCall(GAAdAction action, GAAdType adType, const std::string& adSdkName,
              const std::string& adPlacement) const;
  void TimerCall(const char* operation, const std::string& key);

  std::shared_ptr<CallLog> _log;
  std::function<double()> _realSeconds;
  mutable std::mutex _mutex;  // settings and timers
  GameAnalyticsSettings _settings;
  std::map<std::string, Timer> _timers;
};

}  // namespace kb::analytics
