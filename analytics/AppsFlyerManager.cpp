/*
 * Sends level and advertisement-watch events to the attribution service. Level events go out
 * directly, and the completion event also carries the play time as text. Both advertisement
 * formats run through LogWatch, each with its own event name, counter key and milestone prefix, so
 * their stored counts advance separately.
 */
#include "analytics/AppsFlyerManager.h"

#include <cmath>
#include <cstdio>

#include "platform/attribution.h"
#include "platform/prefs.h"

namespace {

// Nearest whole number; exact halves go to the even neighbour, negatives mirrored.
float RoundHalfToEven(float x) {
  const float rounded = std::round(x);  // halves away from zero
  // Halving a tie leaves a fraction of .25 or .75, so the inner round never meets a tie itself:
  // 2.5 becomes 1.25, then 1, then 2, while 3.5 becomes 1.75, then 2, then 4.
  if (std::fabs(x - std::trunc(x)) == 0.5f) return 2.0f * std::round(x / 2.0f);
  return rounded;
}

// One watch of a format: the two events, the stored count and, at watches 3, 5, 7, 9 and 11,
// the milestone "<milestonePrefix><watch>_times".
void LogWatch(const std::string& placement, const char* formatEvent, const char* counterKey,
              const char* milestonePrefix) {
  const kb::AttributionValues values{{"placement", placement}};
  kb::AttributionService& service = kb::AttributionService::Get();
  service.SendEvent("Ad_Watched", values);
  service.SendEvent(formatEvent, values);
  kb::PrefsStore& prefs = kb::PrefsStore::Instance();
  const int before = prefs.GetInt(counterKey, 0);
  prefs.SetInt(counterKey, before + 1);
  // `before` excludes this watch, so even values stand for odd watches: 4 stored means this is the
  // fifth, and the event name ends in "5_times". From 12 on no milestone is sent.
  if (before >= 2 && before <= 10 && before % 2 == 0)
    service.SendEvent(milestonePrefix + std::to_string(before + 1) + "_times", values);
}

}  // namespace

KB_REGISTER(AppsFlyerManager, s) {}

std::string AppsFlyerManager::LevelTimeText(DateTime startTime, DateTime completedTime) {
  // The difference is kept in fractional minutes until the rounding: 150 s is 2.5 and gives
  // "2.00", 210 s is 3.5 and gives "4.00", 20 s gives "0.00".
  const auto minutes = std::chrono::duration<double, std::ratio<60>>(completedTime - startTime);
  // A zero from a short negative time is written without its sign.
  const float rounded = RoundHalfToEven(static_cast<float>(minutes.count())) + 0.0f;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(rounded));
  return text;
}

void AppsFlyerManager::LogJigsawLevelStartEvent(const std::string& placement) {
  kb::AttributionService::Get().SendEvent("level_start", {{"level", placement}});
}

void AppsFlyerManager::LogJigsawLevelCompleteEvent(const std::string& levelNo, DateTime startTime,
                                                   DateTime completedTime) {
  kb::AttributionService::Get().SendEvent(
      "level_complete", {{"level", levelNo}, {"level_time", LevelTimeText(startTime, completedTime)}});
}

void AppsFlyerManager::LogJigsawLevelRestartEvent(const std::string& level) {
  kb::AttributionService::Get().SendEvent("level_restart", {{"level", level}});
}

void AppsFlyerManager::LogJigsawLevelExit(const std::string& /*levelNo*/, const std::string& /*progress*/,
                                          const std::string& /*time*/) {}

void AppsFlyerManager::LogInterstitialShownEvent(const std::string& placement) {
  LogWatch(placement, "interstitial_shown", "af_inter_watched_count", "af_inter_watched_");
}

void AppsFlyerManager::LogRewardedVideoEvent(const std::string& placement) {
  LogWatch(placement, "rewarded_video_watched", "af_rv_watched_count", "af_rv_watched_");
}
