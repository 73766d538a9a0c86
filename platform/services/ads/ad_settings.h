#pragma once
// assets/settings/ads.json: the game's ad configuration ("app", "connectivity") and how the
// simulated ad network behaves ("network").
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ads.h"

namespace kb::ads {

struct FullScreenFormatSettings {
  float loadLatencySeconds = 1.0f;
  float fillRate = 1.0f;                 // chance that a load finds an ad
  std::vector<int> loadErrorCodes{204};  // a failed load reports one of these, picked at random
  float displayFailureRate = 0.0f;       // chance that a show fails
  int displayErrorCode = -23;
  float adLengthSeconds = 5.0f;        // headless the ad closes by itself at its end
  float closableAfterSeconds = 5.0f;   // the close button shows from here on
  double revenuePerImpression = 0.01;  // US dollars
};

struct BannerSettings {
  float loadLatencySeconds = 1.0f;
  float fillRate = 1.0f;
  std::vector<int> loadErrorCodes{204};
  float refreshSeconds = 30.0f;  // a shown banner earns again at every refresh
  double revenuePerImpression = 0.0005;
};

struct AdNetworkSettings {
  uint32_t seed = 1;
  bool online = true;  // headless answer of the connectivity page; offline loads fail
  float connectivityLatencySeconds = 0.05f;
  int offlineErrorCode = -1009;
  float initialisationDelaySeconds = 0.5f;
  std::vector<std::string> networkNames{"AppLovin"};  // who serves an impression, at random
  FullScreenFormatSettings interstitial;
  FullScreenFormatSettings rewarded;
  FullScreenFormatSettings appOpen;
  BannerSettings banner;
};

struct AdSettings {
  AdAppConfig app;
  AdNetworkSettings network;
};

// Fills `out` from the file's text; on error returns "<displayPath>: <JSON pointer>: why" and
// leaves `out` as it was.
std::string ParseAdSettings(const std::string& text, const std::string& displayPath, AdSettings& out);

// Reads assets/settings/ads.json of the current engine; what is wrong is logged and the defaults
// stay (which leave the key and the identifiers missing).
AdSettings LoadAdSettings();

}  // namespace kb::ads
