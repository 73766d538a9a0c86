#include "ui/HapticsManager.h"

KB_ENUM(HapticsType, {"Short", 0}, {"Medium", 1}, {"Heavy", 2})

KB_REGISTER(HapticsManager, s) {}

namespace {
std::vector<HapticsManager::Request>& RequestLog() {
  static std::vector<HapticsManager::Request> log;
  return log;
}
}  // namespace

void HapticsManager::PlayHaptics(HapticsType hapticsType, int64_t intensity) {
  RequestLog().push_back({hapticsType, intensity});
}

const std::vector<HapticsManager::Request>& HapticsManager::Requests() {
  return RequestLog();
}

void HapticsManager::ClearRequests() {
  RequestLog().clear();
}
