#include "platform/services/analytics/recorder.h"

namespace kb::analytics {

Recorder::Recorder() {
  for (auto& log : _logs) log = std::make_shared<MemoryCallLog>();
  GameAnalyticsSettings game;
  game.gameKey = "recorder-game-key";
  game.secretKey = "recorder-secret-key";
  // Calls indexes _logs by the Service value, so these positions must follow that enum's order.
  _game = std::make_shared<LocalGameAnalytics>(_logs[0], game);
  _event = std::make_shared<LocalEventAnalytics>(_logs[1], EventAnalyticsSettings{});
  _mobile = std::make_shared<LocalMobileAnalytics>(_logs[2], MobileAnalyticsSettings{});
  _attribution = std::make_shared<LocalAttribution>(_logs[3]);
  GameAnalyticsService::Override(_game);
  EventAnalyticsService::Override(_event);
  MobileAnalyticsService::Override(_mobile);
  AttributionService::Override(_attribution);
}

Recorder::~Recorder() {
  GameAnalyticsService::Override(nullptr);
  EventAnalyticsService::Override(nullptr);
  MobileAnalyticsService::Override(nullptr);
  AttributionService::Override(nullptr);
}

std::vector<Json> Recorder::Calls(Service service) const {
  std::vector<Json> calls = _logs[static_cast<int>(service)]->calls();
  // Erased from the copy only; the time differs from run to run and would upset a comparison of
  // whole calls.
  for (Json& call : calls) call.erase("time");
  return calls;
}

std::vector<Json> Recorder::Calls(Service service, const std::string& operation) const {
  std::vector<Json> out;
  for (Json& call : Calls(service))
    if (call["operation"] == operation) out.push_back(std::move(call));
  return out;
}

void Recorder::Clear() {
  for (auto& log : _logs) log->Clear();
}

}  // namespace kb::analytics
