/*
 * Declares an event-analytics service that keeps no events itself: it holds a shared log for the
 * calls, its settings, and whether Initialize has been called.
 */
#pragma once
// Local stand-in of the event-analytics service: records every call.
#include <atomic>
#include <memory>

#include "platform/event_analytics.h"
#include "platform/services/analytics/call_log.h"
#include "platform/services/analytics/settings.h"

namespace kb::analytics {

class LocalEventAnalytics final : public EventAnalyticsService {
 public:
  LocalEventAnalytics(std::shared_ptr<CallLog> log, EventAnalyticsSettings settings);

  bool IsInitialized() override;
  void Initialize() override;
  void CustomEvent(const std::string& eventName) override;
  void CustomEvent(const std::string& eventName, const EventParams& parameters) override;

 private:
  std::shared_ptr<CallLog> _log;
  EventAnalyticsSettings _settings;
  // Atomic because no mutex guards it; once set it stays set.
  std::atomic<bool> _initialized{false};
};

}  // namespace kb::analytics
