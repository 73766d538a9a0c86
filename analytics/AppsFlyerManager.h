#pragma once
// In-app events for the attribution service. Holds no state; every operation is static.
#include <chrono>
#include <string>

#include "platform/engine.h"

class AppsFlyerManager : public kb::Component {
  KB_COMPONENT(AppsFlyerManager)

 public:
  using DateTime = std::chrono::system_clock::time_point;

  static void LogJigsawLevelStartEvent(const std::string& placement);
  static void LogJigsawLevelCompleteEvent(const std::string& levelNo, DateTime startTime,
                                          DateTime completedTime);
  static void LogJigsawLevelRestartEvent(const std::string& level);
  static void LogJigsawLevelExit(const std::string& levelNo, const std::string& progress,
                                 const std::string& time);

  // A closed interstitial and a rewarded video that granted its reward: "Ad_Watched", the
  // format's own event, and the watch-count milestones at 3, 5, 7, 9 and 11 watches over the
  // installation's life (counted in the preference store).
  static void LogInterstitialShownEvent(const std::string& placement);
  static void LogRewardedVideoEvent(const std::string& placement);

  // Whole minutes between the two times, halves to even, written "0.00".
  static std::string LevelTimeText(DateTime startTime, DateTime completedTime);
};
