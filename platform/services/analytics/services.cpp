// Where each analytics interface finds its service.
#include "platform/engine/engine_core.h"
#include "platform/services/analytics/local_attribution.h"
#include "platform/services/analytics/local_event_analytics.h"
#include "platform/services/analytics/local_game_analytics.h"
#include "platform/services/analytics/local_mobile_analytics.h"
#include "platform/services/analytics/service_slot.h"

namespace kb {

namespace {

using analytics::JsonLinesFile;
using analytics::LoadSettings;
using analytics::ServiceSlot;

// Each service writes to its own file below the data folder: for "attribution" and a folder D the
// path is D/analytics/attribution.jsonl. The extension is added here, so callers pass the bare
// name.
std::shared_ptr<JsonLinesFile> FileFor(const std::filesystem::path& dataDir, const char* service) {
  return std::make_shared<JsonLinesFile>(dataDir / "analytics" / (std::string(service) + ".jsonl"));
}

// Asked again on every Shared call, which is how a slot notices that the folder has changed.
const std::filesystem::path& DataDir() {
  return Application::persistentDataPath();
}

// The slot is built on first use. Its factory runs inside ServiceSlot::Shared with the slot's
// mutex held, so nothing it calls may ask for this same service again: the mutex is not recursive.
ServiceSlot<GameAnalyticsService>& GameAnalyticsSlot() {
  static ServiceSlot<GameAnalyticsService> slot([](const std::filesystem::path& dir) {
    return std::make_shared<analytics::LocalGameAnalytics>(
        FileFor(dir, "game_analytics"),
        LoadSettings<analytics::GameAnalyticsSettings>("settings/game_analytics.json"));
  });
  return slot;
}

ServiceSlot<EventAnalyticsService>& EventAnalyticsSlot() {
  static ServiceSlot<EventAnalyticsService> slot([](const std::filesystem::path& dir) {
    return std::make_shared<analytics::LocalEventAnalytics>(
        FileFor(dir, "event_analytics"),
        LoadSettings<analytics::EventAnalyticsSettings>("settings/event_analytics.json"));
  });
  return slot;
}

ServiceSlot<MobileAnalyticsService>& MobileAnalyticsSlot() {
  static ServiceSlot<MobileAnalyticsService> slot([](const std::filesystem::path& dir) {
    return std::make_shared<analytics::LocalMobileAnalytics>(
        FileFor(dir, "mobile_analytics"),
        LoadSettings<analytics::MobileAnalyticsSettings>("settings/mobile_analytics.json"));
  });
  return slot;
}

ServiceSlot<AttributionService>& AttributionSlot() {
  static ServiceSlot<AttributionService> slot([](const std::filesystem::path& dir) {
    return std::make_shared<analytics::LocalAttribution>(FileFor(dir, "attribution"));
  });
  return slot;
}

}  // namespace

// The returned pointer keeps the instance alive even if an override or a new data folder replaces
// it in the slot meanwhile.
std::shared_ptr<GameAnalyticsService> GameAnalyticsService::Shared() {
  return GameAnalyticsSlot().Shared(DataDir());
}
// The temporary pointer is gone when this returns, so the reference lasts only while the slot or
// another holder keeps the instance. Use it at once, and hold Shared() for anything longer.
GameAnalyticsService& GameAnalyticsService::Get() {
  return *Shared();
}
void GameAnalyticsService::Override(std::shared_ptr<GameAnalyticsService> s) {
  GameAnalyticsSlot().Override(std::move(s));
}

std::shared_ptr<EventAnalyticsService> EventAnalyticsService::Shared() {
  return EventAnalyticsSlot().Shared(DataDir());
}
EventAnalyticsService& EventAnalyticsService::Get() {
  return *Shared();
}
void EventAnalyticsService::Override(std::shared_ptr<EventAnalyticsService> s) {
  EventAnalyticsSlot().Override(std::move(s));
}

std::shared_ptr<MobileAnalyticsService> MobileAnalyticsService::Shared() {
  return MobileAnalyticsSlot().Shared(DataDir());
}
MobileAnalyticsService& MobileAnalyticsService::Get() {
  return *Shared();
}
void MobileAnalyticsService::Override(std::shared_ptr<MobileAnalyticsService> s) {
  MobileAnalyticsSlot().Override(std::move(s));
}

std::shared_ptr<AttributionService> AttributionService::Shared() {
  return AttributionSlot().Shared(DataDir());
}
AttributionService& AttributionService::Get() {
  return *Shared();
}
void AttributionService::Override(std::shared_ptr<AttributionService> s) {
  AttributionSlot().Override(std::move(s));
}

}  // namespace kb
