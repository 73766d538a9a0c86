// Where the game finds its ad service and its ad configuration: a test's override, else the
// simulated network and the file of the current engine (made again for every engine run).
//
// Headless the connectivity page that the file names is answered by the simulated network's
// "online" setting, so headless runs and tests never reach it; an overridden address (the
// runner's --connectivity-url, a test's server) is a real request.
#include <memory>
#include <optional>

#include "platform/ads.h"
#include "platform/engine/engine_core.h"
#include "platform/http.h"
#include "platform/services/ads/ad_screen.h"
#include "platform/services/ads/ad_settings.h"
#include "platform/services/ads/simulated_ad_network.h"

namespace kb {

namespace {

struct Slot {
  std::shared_ptr<AdService> override;
  std::optional<AdAppConfig> configOverride;
  // What the current engine run has made; dropped when the engine shuts down.
  Engine* engine = nullptr;
  std::optional<ads::AdSettings> file;
  std::shared_ptr<ads::SimulatedAdNetwork> local;
  bool screenBuilt = false;
};

Slot& TheSlot() {
  static Slot slot;
  return slot;
}

// The file of the current engine, read once per run; headless, its connectivity page is
// answered locally from then on.
const ads::AdSettings& FileSettings() {
  Slot& slot = TheSlot();
  Engine* engine = Engine::CurrentOrNull();
  if (!slot.file || slot.engine != engine) {
    slot.local.reset();
    slot.screenBuilt = false;
    slot.engine = engine;
    slot.file = ads::LoadAdSettings();
    if (engine) {
      engine->OnShutdown([] {
        Slot& s = TheSlot();
        s.local.reset();
        s.file.reset();
        s.screenBuilt = false;
        s.engine = nullptr;
      });
      if (engine->options().headless || engine->options().simulatedConnectivity) {
        const std::string shippedUrl = slot.file->app.connectivityUrl;
        Http::SetStandIn([shippedUrl](const std::string& url) -> std::optional<HttpStandInAnswer> {
          if (url != shippedUrl) return std::nullopt;
          auto* network = dynamic_cast<ads::SimulatedAdNetwork*>(AdService::Shared().get());
          HttpStandInAnswer answer;
          answer.response.success = !network || network->online();
          answer.response.status = answer.response.success ? 200 : 0;
          if (!answer.response.success) answer.response.error = "Could not resolve host (simulated offline)";
          answer.latencySeconds = network ? network->settings().connectivityLatencySeconds : 0.0f;
          return answer;
        });
      }
    }
  }
  return *slot.file;
}

}  // namespace

std::shared_ptr<AdService> AdService::Shared() {
  Slot& slot = TheSlot();
  const ads::AdSettings& file = FileSettings();
  // What the service shows goes on the screen of every engine run that uses it.
  if (Engine* engine = Engine::CurrentOrNull(); engine && !slot.screenBuilt) {
    slot.screenBuilt = true;
    engine->GetOrCreateSystem<ads::AdScreen>(*engine);
  }
  if (slot.override) return slot.override;
  if (!slot.local) {
    Engine* engine = Engine::CurrentOrNull();
    slot.local =
        std::make_shared<ads::SimulatedAdNetwork>(file.network, !engine || engine->options().headless);
  }
  return slot.local;
}

AdService& AdService::Get() {
  return *Shared();
}

void AdService::Override(std::shared_ptr<AdService> service) {
  TheSlot().override = std::move(service);
}

const AdAppConfig& AdAppConfig::Current() {
  const ads::AdSettings& file = FileSettings();
  const Slot& slot = TheSlot();
  return slot.configOverride ? *slot.configOverride : file.app;
}

void AdAppConfig::Override(std::optional<AdAppConfig> config) {
  TheSlot().configOverride = std::move(config);
}

const char* ToString(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "BANNER";
    case AdFormat::Interstitial:
      return "INTER";
    case AdFormat::Rewarded:
      return "REWARDED";
    case AdFormat::AppOpen:
      return "APPOPEN";
  }
  return "UNKNOWN";
}

std::string MaskedSecret(const std::string& secret) {
  constexpr size_t kShown = 4;
  if (secret.size() <= kShown * 2) return "*** (" + std::to_string(secret.size()) + " characters)";
  return secret.substr(0, kShown) + "*** (" + std::to_string(secret.size()) + " characters)";
}

}  // namespace kb
