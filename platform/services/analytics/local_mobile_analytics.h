#pragma once
// Local stand-in of the mobile-analytics service: records every call, from any thread. The
// dependency check completes on a worker thread with the status of its settings.
#include <atomic>
#include <memory>

#include "platform/mobile_analytics.h"
#include "platform/services/analytics/call_log.h"
#include "platform/services/analytics/settings.h"

namespace kb::analytics {

class LocalMobileAnalytics final : public MobileAnalyticsService {
 public:
  LocalMobileAnalytics(std::shared_ptr<CallLog> log, MobileAnalyticsSettings settings);

  // The status the next dependency checks complete with; tests set it directly.
  void SetDependencyStatus(DependencyStatus status) { _status = status; }

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  void DefaultInstance() override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& parameterName, int64_t value) override;
  void LogEvent(const std::string& name, const std::string& parameterName, double value) override;
  void LogEvent(const std::string& name, const std::vector<MobileAnalyticsParameter>& parameters) override;

 private:
  // Records the event written so far in `line`, or records its rejection and throws
  // MobileAnalyticsError.
  void Submit(const std::string& name, JsonLine& line);

  std::shared_ptr<CallLog> _log;
  std::atomic<DependencyStatus> _status;
};

}  // namespace kb::analytics
