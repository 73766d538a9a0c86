#pragma once
// The event-analytics service: initialisation and custom events with an optional parameter map.
// Main thread only.
//
// EventAnalyticsService::Get() is a test's override when one is set, otherwise the local
// stand-in, which appends every call to <data folder>/analytics/event_analytics.jsonl.
#include <memory>
#include <string>

#include "platform/event_params.h"

namespace kb {

class EventAnalyticsService {
 public:
  virtual ~EventAnalyticsService() = default;

  static EventAnalyticsService& Get();
  static std::shared_ptr<EventAnalyticsService> Shared();
  static void Override(std::shared_ptr<EventAnalyticsService> service);

  virtual bool IsInitialized() = 0;
  virtual void Initialize() = 0;
  // Without parameters, and with a parameter list (which may be empty).
  virtual void CustomEvent(const std::string& eventName) = 0;
  virtual void CustomEvent(const std::string& eventName, const EventParams& parameters) = 0;
};

}  // namespace kb
