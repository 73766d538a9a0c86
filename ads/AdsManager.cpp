#include "ads/AdsManager.h"

std::optional<std::string> AdsManager::BannerAdUnitId;
std::optional<std::string> AdsManager::InterstitialAdUnitId;
std::optional<std::string> AdsManager::RewardedAdUnitId;
