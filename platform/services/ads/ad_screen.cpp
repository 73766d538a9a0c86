/*
 * Builds a canvas of ad elements on the first late frame, then on every late frame copies the ad
 * service's banner and overlay state into it. Data flows from the service to the elements; the one
 * way back is the close button, which asks the service to close the overlay. Between frames the
 * screen remembers just the last countdown second and title it wrote, so that a text is set only
 * when its content changes.
 */
#include "platform/services/ads/ad_screen.h"

#include <cmath>

#include "platform/ads.h"
#include "platform/engine/game_object.h"
#include "platform/ui.h"

namespace kb::ads {

namespace {

// Above every canvas of the game.
constexpr int kSortingOrder = 1000;
// A phone banner of 50 dp on a 1080 x 1920 reference screen.
constexpr Vector2 kBannerSize{960.0f, 150.0f};

RectTransform& Element(const std::string& name, Transform& parent) {
  GameObject& go = GameObject::Create(name);
  go.transform().SetParent(&parent, false);
  return go.AddComponent<RectTransform>();
}

// Anchors on opposite corners tie the rectangle to its parent's edges, and a zero size delta adds
// no margin, so it follows the parent at any screen size.
void Stretch(RectTransform& rect) {
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetSizeDelta({0, 0});
  rect.SetAnchoredPosition({0, 0});
}

Text& Label(const std::string& name, Transform& parent, Vector2 anchor, Vector2 size, int fontSize,
            Color color) {
  RectTransform& rect = Element(name, parent);
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  Text& text = rect.gameObject().AddComponent<Text>();
  text.fontSize = fontSize;
  text.color = color;
  return text;
}

const char* TitleOf(const AdOverlay& o) {
  switch (o.format) {
    case AdFormat::Rewarded:
      return o.rewardGranted ? "Reward earned" : "Rewarded video";
    case AdFormat::AppOpen:
      return "Welcome back - ad";
    case AdFormat::Interstitial:
    case AdFormat::Banner:
      break;
  }
  return "Advertisement";
}

}  // namespace

void AdScreen::LateFrame(float /*deltaTime*/) {
  if (!_built) Build();
  if (!_root) return;  // the run is ending
  Update();
}

void AdScreen::Build() {
  // Set before anything is made, so the build happens once: when the root is gone later, LateFrame
  // finds _root empty and stops instead of building it again.
  _built = true;
  GameObject& root = GameObject::Create("Ad Screen");
  root.AddComponent<RectTransform>();
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = kSortingOrder;
  canvas.matchWidthWhenNarrower = true;  // a tall phone shows the banner as a 9:16 one does
  Object::DontDestroyOnLoad(root);
  _root = root;

  // The banner first: a full-screen ad draws over it.
  RectTransform& backing = Element("Ad Banner Backing", root.transform());
  // The backing spans the full width with the banner centred in it: on a canvas 1080 units wide,
  // the 960-unit banner leaves 60 units on each side showing the background colour the service
  // reports.
  backing.SetAnchors({0, 0}, {1, 0});
  backing.pivot = {0.5f, 0.0f};
  backing.SetSizeDelta({0, kBannerSize.y});
  backing.gameObject().AddComponent<Image>().color = Color::clear();
  _bannerBacking = backing.gameObject();
  RectTransform& banner = Element("Ad Banner", backing.transform());
  banner.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
  banner.pivot = {0.5f, 0.0f};
  banner.SetSizeDelta(kBannerSize);
  banner.gameObject().AddComponent<Image>().color = Color(0.96f, 0.96f, 0.93f, 1.0f);
  Text& bannerText = Label("Ad Banner Text", banner.transform(), {0.5f, 0.5f}, kBannerSize, 44,
                           Color(0.15f, 0.15f, 0.2f, 1.0f));
  bannerText.text = "Ad - a game you might like";
  _banner = banner.gameObject();
  backing.gameObject().SetActive(false);

  RectTransform& overlay = Element("Ad Overlay", root.transform());
  Stretch(overlay);
  overlay.gameObject().AddComponent<Image>().color = Color(0.06f, 0.07f, 0.1f, 0.97f);
  _overlay = overlay.gameObject();
  _title = Label("Ad Title", overlay.transform(), {0.5f, 0.62f}, {1000, 120}, 72, Color::white());
  _countdown = Label("Ad Countdown", overlay.transform(), {0.5f, 0.5f}, {600, 200}, 140, Color::white());

  RectTransform& close = Element("Ad Close", overlay.transform());
  close.SetAnchors({1, 1}, {1, 1});
  close.pivot = {1, 1};
  close.SetSizeDelta({140, 140});
  close.SetAnchoredPosition({-40, -60});
  close.gameObject().AddComponent<Image>().color = Color(0.85f, 0.85f, 0.85f, 1.0f);
  Button& button = close.gameObject().AddComponent<Button>();
  // Captures nothing and looks the service up at the tap, so an override set after the build is
  // the one asked. The overlay itself stays until Update sees that the service no longer reports
  // it.
  button.onClick.AddListener([] { AdService::Get().CloseOverlay(); });
  _close = button;
  Text& cross =
      Label("Ad Close Text", close.transform(), {0.5f, 0.5f}, {140, 140}, 80, Color(0.1f, 0.1f, 0.1f, 1));
  cross.text = "X";
  overlay.gameObject().SetActive(false);
}

void AdScreen::Update() {
  AdService& service = AdService::Get();
  const BannerView& view = service.bannerView();
  const bool bannerOn = view.created && view.visible && view.filled;
  if (_bannerBacking && _bannerBacking->activeSelf() != bannerOn) _bannerBacking->SetActive(bannerOn);
  if (bannerOn && _bannerBacking) {
    if (Image* backing = _bannerBacking->GetComponent<Image>()) backing->color = view.background;
  }

  const std::optional<AdOverlay> shown = service.overlay();
  if (!_overlay) return;
  if (_overlay->activeSelf() != shown.has_value()) _overlay->SetActive(shown.has_value());
  if (!shown) return;
  // Rounded up, so 4.2 seconds left shows 5 and 0.3 shows 1; the number gives way to an empty text
  // only when no time is left.
  const int seconds = static_cast<int>(std::ceil(shown->secondsLeft));
  if (seconds != _shownSeconds && _countdown) {
    _shownSeconds = seconds;
    _countdown->text = seconds > 0 ? std::to_string(seconds) : "";
  }
  // Packs the format and the reward flag into one number, so a reward granted while the ad shows
  // also rewrites the title: a format of value 2 gives 4, then 5.
  const int title = static_cast<int>(shown->format) * 2 + (shown->rewardGranted ? 1 : 0);
  if (title != _shownTitle && _title) {
    _shownTitle = title;
    _title->text = TitleOf(*shown);
  }
  if (_close && _close->gameObject().activeSelf() != shown->closable)
    _close->gameObject().SetActive(shown->closable);
}

std::string AdScreen::countdownText() const {
  return _countdown ? _countdown->text : std::string();
}

}  // namespace kb::ads
