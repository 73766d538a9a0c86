// The impression report: every paid impression of any format goes to the mobile-analytics
// service and to the attribution service (an event and a revenue record).
#include <cctype>
#include <charconv>

#include "ads/AdsManager.h"
#include "platform/attribution.h"
#include "platform/compat.h"
#include "platform/mobile_analytics.h"

namespace {

constexpr const char* kPlatform = "AppLovin";
constexpr const char* kCurrency = "USD";
constexpr size_t kTextRoom = 64;

// A double's default text into `out`: the shortest that reads back the same, an exponent for
// very small values written "1E-05".
void DoubleText(double v, std::string& out) {
  char text[64];
  const auto end = kb::FloatToCharsGeneral(text, text + sizeof text, v).ptr;
  out.assign(text, end);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// What an impression reports, kept from one impression to the next: a banner reports at every
// refresh, and its texts keep their room.
struct ImpressionReport {
  std::vector<kb::MobileAnalyticsParameter> parameters{
      {"ad_platform", std::string(kPlatform)},
      {"ad_source", std::string()},
      {"ad_unit_name", std::string()},
      {"ad_format", std::string()},
      {"value", 0.0},
      {"currency", std::string(kCurrency)},
  };
  kb::AdRevenueRecord record{kPlatform,
                             kb::attribution::kMediationNetworkApplovinMax,
                             0.0,
                             kCurrency,
                             {
                                 {"ad_platform", kPlatform},
                                 {"ad_source", ""},
                                 {"ad_unit_name", ""},
                                 {"ad_format", ""},
                                 {"value", ""},
                                 {"currency", kCurrency},
                             }};

  ImpressionReport() {
    // Room for the impression's own texts (the unit identifier, the network's name, the format
    // and the revenue), so even the first report of a run takes none.
    for (int i : {1, 2, 3}) std::get<std::string>(parameters[i].value).reserve(kTextRoom);
    for (int i : {1, 2, 3, 4}) record.additionalParameters[i].second.reserve(kTextRoom);
  }

  void Fill(const kb::AdInfo& info) {
    std::get<std::string>(parameters[1].value) = info.networkName;
    std::get<std::string>(parameters[2].value) = info.adUnitIdentifier;
    std::get<std::string>(parameters[3].value) = info.adFormat;
    parameters[4].value = info.revenue;
    kb::AttributionValues& values = record.additionalParameters;
    values[1].second = info.networkName;
    values[2].second = info.adUnitIdentifier;
    values[3].second = info.adFormat;
    DoubleText(info.revenue, values[4].second);
    record.revenue = info.revenue;
  }
};

}  // namespace

void AdsManager::OnAdRevenuePaidEvent(const std::string& /*adUnitId*/, const kb::AdInfo& impressionData) {
  static ImpressionReport report;  // notifications come on the main thread only
  report.Fill(impressionData);
  try {
    kb::MobileAnalyticsService::Get().LogEvent("ad_impression", report.parameters);
  } catch (const kb::MobileAnalyticsError& e) {
    // A rejected report must not keep the attribution service from hearing of the impression.
    kb::Log::Warning(std::string("ad_impression not reported: ") + e.what());
  }
  kb::AttributionService& attribution = kb::AttributionService::Get();
  attribution.SendEvent("Ads_Impression", report.record.additionalParameters);
  attribution.LogAdRevenue(report.record);
}
