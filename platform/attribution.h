#pragma once
// The attribution service: in-app events with text parameters and advertisement-revenue
// records. Main thread only.
//
// AttributionService::Get() is a test's override when one is set, otherwise the local
// stand-in, which appends every call to <data folder>/analytics/attribution.jsonl.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kb {

// Text keys to text values, in the order the sender added them.
using AttributionValues = std::vector<std::pair<std::string, std::string>>;

namespace attribution {
// The service's identifier of the ad-mediation service the game uses.
inline constexpr const char* kMediationNetworkApplovinMax = "applovin_max";
}  // namespace attribution

struct AdRevenueRecord {
  std::string monetizationNetwork;
  std::string mediationNetwork;
  double revenue = 0.0;
  std::string currencyIsoCode;
  AttributionValues additionalParameters;
};

class AttributionService {
 public:
  virtual ~AttributionService() = default;

  static AttributionService& Get();
  static std::shared_ptr<AttributionService> Shared();
  static void Override(std::shared_ptr<AttributionService> service);

  virtual void SendEvent(const std::string& eventName, const AttributionValues& values) = 0;
  virtual void LogAdRevenue(const AdRevenueRecord& record) = 0;
};

}  // namespace kb
