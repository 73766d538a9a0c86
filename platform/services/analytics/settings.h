#pragma once
// Settings of the analytics stand-ins: JSON files under assets/settings/. A missing file leaves
// the defaults with one warning; a bad one is reported with its file and JSON path, and the
// defaults stay.
#include <optional>
#include <string>

#include "platform/services/analytics/call_log.h"

namespace kb::analytics {

struct GameAnalyticsSettings {
  std::string gameKey;
  std::string secretKey;
  bool remoteConfigsReady = false;
  Json remoteConfigs = Json::object();  // key -> text
};

struct EventAnalyticsSettings {
  std::string gameId;
  std::string secretKey;
};

struct MobileAnalyticsSettings {
  std::string dependencyStatus = "Available";
};

// Each parser fills `out` from the file's text; on error returns "<displayPath>: <pointer>: why"
// and leaves `out` as it was.
std::string ParseSettings(const std::string& text, const std::string& displayPath,
                          GameAnalyticsSettings& out);
std::string ParseSettings(const std::string& text, const std::string& displayPath,
                          EventAnalyticsSettings& out);
std::string ParseSettings(const std::string& text, const std::string& displayPath,
                          MobileAnalyticsSettings& out);

// Reads assets/<assetPath> of the current engine into `out`, logging what went wrong.
template <class Settings>
Settings LoadSettings(const std::string& assetPath);

}  // namespace kb::analytics
