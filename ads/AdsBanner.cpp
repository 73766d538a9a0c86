// The banner: created once when the service is up, at the bottom centre on a transparent
// background, shown while the game allows it, hidden on request.
#include "ads/AdsManager.h"

namespace {

constexpr float kFirstShowDelay = 3.0f;

kb::AdService& Service() {
  return kb::AdService::Get();
}

const std::string& BannerUnit() {
  return AdsManager::UnitText(AdsManager::BannerAdUnitId);
}

}  // namespace

void AdsManager::ShowAndAllowBanner() {
  BannerAllowed = true;
  if (inst) inst->ShowBanner();
}

void AdsManager::HideAndRestrictBanner() {
  BannerAllowed = false;
  if (inst) inst->HideBanner();
}

void AdsManager::RequestBanner() {
  if (!isMaxInitialized) return;
  Service().CreateBanner(BannerUnit(), kb::BannerPosition::BottomCenter);
  Service().SetBannerBackgroundColor(BannerUnit(), kb::Color::clear());
  Invoke("ShowBanner", kFirstShowDelay, [this] { ShowBanner(); });
}

void AdsManager::ShowBanner() {
  if (isMaxInitialized && !bannerShowing && BannerAllowed) {
    DebugLogs("Showing Banner");
    Service().ShowBanner(BannerUnit());
    bannerShowing = true;
    return;
  }
  DebugLogs("Blocking Banner Due to the Following Reasons");
  if (!isMaxInitialized) DebugLogs("Max is not initialized");
  if (!BannerAllowed) DebugLogs("Banners blocked by code");
}

void AdsManager::HideBanner() {
  BannerAllowed = false;
  if (!isMaxInitialized) return;
  DebugLogs("Hiding Banner");
  Service().HideBanner(BannerUnit());
  bannerShowing = false;
}
