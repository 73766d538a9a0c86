#pragma once
// The game-analytics service: progression, design and advertisement events, named timers and
// remote configuration. Main thread only.
//
// GameAnalyticsService::Get() is the service the game talks to: a test's override when one is
// set, otherwise the local stand-in, which appends every call to
// <data folder>/analytics/game_analytics.jsonl and takes its keys and remote configuration from
// assets/settings/game_analytics.json.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kb {

enum class GAProgressionStatus { Start, Complete, Fail };
enum class GAAdAction { Show, Clicked, FailedShow, RewardReceived };
enum class GAAdType { Banner, Interstitial, RewardedVideo };
enum class GAAdError { Unknown, Offline, NoFill, InternalError, InvalidRequest };

class GameAnalyticsService {
 public:
  virtual ~GameAnalyticsService() = default;

  static GameAnalyticsService& Get();
  static std::shared_ptr<GameAnalyticsService> Shared();
  // Replaces the service until called again with nullptr (tests install recorders this way).
  static void Override(std::shared_ptr<GameAnalyticsService> service);

  virtual void Initialize() = 0;

  virtual void AddProgressionEvent(GAProgressionStatus status, const std::string& progression01,
                                   const std::string& progression02,
                                   const std::optional<std::string>& progression03 = std::nullopt) = 0;
  virtual void AddDesignEvent(const std::string& eventId) = 0;

  virtual void AddAdEvent(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                          const std::string& adPlacement) = 0;
  virtual void AddAdEvent(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                          const std::string& adPlacement, GAAdError noAdReason) = 0;
  // duration: what StopTimer returned.
  virtual void AddAdEvent(GAAdAction action, GAAdType adType, const std::string& adSdkName,
                          const std::string& adPlacement, int64_t duration) = 0;

  // Named timers in real time; StopTimer returns the elapsed milliseconds (0 for an unknown name).
  virtual void StartTimer(const std::string& key) = 0;
  virtual void PauseTimer(const std::string& key) = 0;
  virtual void ResumeTimer(const std::string& key) = 0;
  virtual int64_t StopTimer(const std::string& key) = 0;

  // Remote configuration: a notification the game raises, a readiness flag and text values.
  virtual void OnRemoteConfigsUpdated() = 0;
  virtual bool IsRemoteConfigsReady() = 0;
  virtual std::string GetRemoteConfigsValueAsString(const std::string& key,
                                                    const std::string& defaultValue) = 0;
};

const char* ToString(GAProgressionStatus status);
const char* ToString(GAAdAction action);
const char* ToString(GAAdType adType);
const char* ToString(GAAdError error);

}  // namespace kb
