#include "ads/AdsManager.h"

#include "common/Debugger.h"

kb::Ref<AdsManager> AdsManager::inst;
std::optional<std::string> AdsManager::BannerAdUnitId;
std::optional<std::string> AdsManager::InterstitialAdUnitId;
std::optional<std::string> AdsManager::RewardedAdUnitId;

KB_REGISTER(AdsManager, s) {}

void AdsManager::PlayInterstitialAd() {
  if (!inst) {
    AddOns::Debugger::LogStatus("Instance is null");
    return;
  }
  // With a live controller the request goes through its pacing checks to the ad service.
}

void AdsManager::ShowAndAllowBanner() {
  // Allowing and showing the banner needs the live controller and the ad service.
}
