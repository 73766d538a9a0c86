#pragma once
// The advertising controller. So far only the unit identifiers in use, which every ad-service
// call and every analytics placement reads; unset until the controller copies them in at
// start-up.
#include <optional>
#include <string>

class AdsManager {
 public:
  static std::optional<std::string> BannerAdUnitId;
  static std::optional<std::string> InterstitialAdUnitId;
  static std::optional<std::string> RewardedAdUnitId;
};
