#pragma once
// Local stand-in of the attribution service: records every call.
#include <memory>

#include "platform/attribution.h"
#include "platform/services/analytics/call_log.h"

namespace kb::analytics {

class LocalAttribution final : public AttributionService {
 public:
  explicit LocalAttribution(std::shared_ptr<CallLog> log) : _log(std::move(log)) {}

  void SendEvent(const std::string& eventName, const AttributionValues& values) override;
  void LogAdRevenue(const AdRevenueRecord& record) override;

 private:
  std::shared_ptr<CallLog> _log;
};

}  // namespace kb::analytics
