#include "platform/services/analytics/local_attribution.h"

namespace kb::analytics {

namespace {

Json ToJson(const AttributionValues& values) {
  Json out = Json::object();
  for (const auto& [key, value] : values) out[key] = value;
  return out;
}

}  // namespace

void LocalAttribution::SendEvent(const std::string& eventName, const AttributionValues& values) {
  Json call = NewCall("send_event");
  call["event_name"] = eventName;
  call["values"] = ToJson(values);
  _log->Append(call);
}

void LocalAttribution::LogAdRevenue(const AdRevenueRecord& record) {
  Json call = NewCall("log_ad_revenue");
  call["monetization_network"] = record.monetizationNetwork;
  call["mediation_network"] = record.mediationNetwork;
  call["revenue"] = record.revenue;
  call["currency_iso_code"] = record.currencyIsoCode;
  call["additional_parameters"] = ToJson(record.additionalParameters);
  _log->Append(call);
}

}  // namespace kb::analytics
