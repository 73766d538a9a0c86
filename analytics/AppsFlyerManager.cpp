#include "analytics/AppsFlyerManager.h"

#include <cmath>
#include <cstdio>

#include "platform/attribution.h"

namespace {

// Nearest whole number; exact halves go to the even neighbour, negatives mirrored.
float RoundHalfToEven(float x) {
  const float rounded = std::round(x);  // halves away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5f) return 2.0f * std::round(x / 2.0f);
  return rounded;
}

}  // namespace

KB_REGISTER(AppsFlyerManager, s) {}

std::string AppsFlyerManager::LevelTimeText(DateTime startTime, DateTime completedTime) {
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
