#include "ui/SplashScreenManager.h"

#include "platform/tween.h"
#include "ui/UIManager.h"

KB_REGISTER(SplashScreenManager, s) {
  s.Field("fillImageRT", &SplashScreenManager::fillImageRT);
}

namespace {
constexpr float kEmptyX = -520.0f;
constexpr float kFirstStageX = -100.0f;
constexpr float kFullX = 0.0f;
}  // namespace

void SplashScreenManager::Awake() {
  _loadingTime = 5.0f;
  _fadingImages.clear();
  for (kb::Image* image : gameObject().GetComponentsInChildren<kb::Image>())
    _fadingImages.emplace_back(image);
  transform().SetLocalScale(kb::Vector3::one());
  if (fillImageRT) fillImageRT->SetAnchoredPosition({kEmptyX, 0.0f});
  _dataLoaded = true;
}

void SplashScreenManager::Start() {
  UIManager* ui = UIManager::Instance.Get();
  if (ui && ui->mainCanvas) {
    // Drawn over every other interface element, where it stood on the screen.
    auto* rt = GetComponent<kb::RectTransform>();
    const kb::Vector3 placed = rt ? rt->position() : transform().position();
    transform().SetParent(&ui->mainCanvas->transform(), true);
    transform().SetAsLastSibling();
    if (rt) rt->SetPosition(placed);
  }
  if (!fillImageRT) {
    // No bar to watch: the same wait, so the splash still ends on time.
    Invoke("SecondStage", _loadingTime * 0.5f, [this] { SecondStage(); });
    return;
  }
  kb::Tweens::AnchorPosX(*fillImageRT, kFirstStageX, _loadingTime * 0.5f)
      .SetEase(kb::Ease::Linear)
      .SetLink(*this)
      .OnComplete([this] { SecondStage(); });
}

void SplashScreenManager::SecondStage() {
  if (!_dataLoaded) return;  // the bar waits at the first stage and the splash stays
  if (!fillImageRT) {
    Invoke("FadeOut", _loadingTime * 0.25f, [this] { FadeOut(); });
    return;
  }
  kb::Tweens::AnchorPosX(*fillImageRT, kFullX, _loadingTime * 0.25f)
      .SetEase(kb::Ease::Linear)
      .SetLink(*this)
      .OnComplete([this] { FadeOut(); });
}

void SplashScreenManager::FadeOut() {
  bool endTied = false;
  for (size_t i = 0; i < _fadingImages.size(); ++i) {
    kb::Image* image = _fadingImages[i].Get();
    if (!image) continue;
    kb::Tween fade = kb::Tweens::Fade(*image, 0.0f, _loadingTime * 0.25f);
    if (i == 0) {
      fade.SetLink(*this).OnComplete([this] { Ended(); });
      endTied = true;
    }
  }
  // An overlay that lost its first image would cover the game for good: end it on time.
  if (!endTied) {
    kb::Log::Warning("Splash screen: no first image to fade; it ends without one");
    Invoke("Ended", _loadingTime * 0.25f, [this] { Ended(); });
  }
}

void SplashScreenManager::Ended() {
  if (UIManager* ui = UIManager::Instance.Get())
    ui->SplashScreenEnded();
  else
    UIManager::DisplayingSplashScreen = false;
  kb::Object::Destroy(gameObject());
}
