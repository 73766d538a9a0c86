// The impression report: every paid impression of any format goes to the mobile-analytics
// service and to the attribution service (an event and a revenue record).
#include <cctype>
#include <charconv>

#include "ads/AdsManager.h"
#include "platform/attribution.h"
#include "platform/mobile_analytics.h"

namespace {

constexpr const char* kPlatform = "AppLovin";
constexpr const char* kCurrency = "USD";

// A double's default text: the shortest that reads back the same, an exponent for very small
// values written "1E-05".
std::string DoubleText(double v) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general).ptr;
  std::string s(text, end);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void AdsManager::OnAdRevenuePaidEvent(const std::string& /*adUnitId*/, const kb::AdInfo& impressionData) {
  const double revenue = impressionData.revenue;
  const std::vector<kb::MobileAnalyticsParameter> parameters{
      {"ad_platform", std::string(kPlatform)},
      {"ad_source", impressionData.networkName},
      {"ad_unit_name", impressionData.adUnitIdentifier},
      {"ad_format", impressionData.adFormat},
      {"value", revenue},
      {"currency", std::string(kCurrency)},
  };
  try {
    kb::MobileAnalyticsService::Get().LogEvent("ad_impression", parameters);
  } catch (const kb::MobileAnalyticsError& e) {
    // A rejected report must not keep the attribution service from hearing of the impression.
    kb::Log::Warning(std::string("ad_impression not reported: ") + e.what());
  }
  const kb::AttributionValues values{
      {"ad_platform", kPlatform},
      {"ad_source", impressionData.networkName},
      {"ad_unit_name", impressionData.adUnitIdentifier},
      {"ad_format", impressionData.adFormat},
      {"value", DoubleText(revenue)},
      {"currency", kCurrency},
  };
  kb::AttributionService& attribution = kb::AttributionService::Get();
  attribution.SendEvent("Ads_Impression", values);
  kb::AdRevenueRecord record;
  record.monetizationNetwork = kPlatform;
  record.mediationNetwork = kb::attribution::kMediationNetworkApplovinMax;
  record.revenue = revenue;
  record.currencyIsoCode = kCurrency;
  record.additionalParameters = values;
  attribution.LogAdRevenue(record);
}
