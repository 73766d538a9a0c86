#pragma once
// The advertising controller: ad service start-up, interstitial pacing, rewarded videos, banner.
//
// So far: the unit identifiers in use, which every ad-service call and every analytics placement
// reads (unset until the controller copies them in at start-up), and the game's request for an
// interstitial, which the session makes before it reloads the scene. The controller's own life
// (start-up, pacing, the ad service) is built on top of this by the advertising code.
#include <optional>
#include <string>

#include "platform/engine.h"

class AdsManager : public kb::Component {
  KB_COMPONENT(AdsManager)

 public:
  // The live controller; nothing sets it until the controller's start-up exists.
  static kb::Ref<AdsManager> inst;

  static std::optional<std::string> BannerAdUnitId;
  static std::optional<std::string> InterstitialAdUnitId;
  static std::optional<std::string> RewardedAdUnitId;

  // Asks for an interstitial; reports nothing back and never delays the caller.
  static void PlayInterstitialAd();
  // The interface allows the bottom banner and asks for it to show.
  static void ShowAndAllowBanner();
};
