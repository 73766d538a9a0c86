/*
 * Records attribution calls by writing each one into the calling thread's JsonLine and passing the
 * finished text to the log. Both methods keep the same order: BeginCall, the members, End, then
 * AppendLine, since text() is a view into a buffer that the next call on this thread overwrites.
 */
#include "platform/services/analytics/local_attribution.h"

namespace kb::analytics {

namespace {

// Writes only the object, so its key must already be in the line; no entries give {}.
void WriteValues(JsonLine& line, const AttributionValues& values) {
  line.BeginObject();
  WriteMembers(
      line, values, [](const auto& entry) -> const std::string& { return entry.first; },
      [](JsonLine& out, const auto& entry) { out.String(entry.second); });
  line.EndObject();
}

}  // namespace

void LocalAttribution::SendEvent(const std::string& eventName, const AttributionValues& values) {
  JsonLine& line = ThreadLine();
  BeginCall(line, "send_event");
  line.Key("event_name").String(eventName);
  WriteValues(line.Key("values"), values);
  line.End();
  _log->AppendLine(line.text());
}

void LocalAttribution::LogAdRevenue(const AdRevenueRecord& record) {
  JsonLine& line = ThreadLine();
  BeginCall(line, "log_ad_revenue");
  line.Key("monetization_network").String(record.monetizationNetwork);
  line.Key("mediation_network").String(record.mediationNetwork);
  line.Key("revenue").Number(record.revenue);
  line.Key("currency_iso_code").String(record.currencyIsoCode);
  WriteValues(line.Key("additional_parameters"), record.additionalParameters);
  line.End();
  _log->AppendLine(line.text());
}

}  // namespace kb::analytics
