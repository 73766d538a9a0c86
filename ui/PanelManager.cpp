/*
 * Drives a modal panel through tweens and delayed calls, with isActive guarding against a second
 * opening or closing. OpenPanel sets the root to full scale, hides the content, then starts the
 * background, the content, the listed elements and the late element, each with its own delay.
 * ClosePanel undoes this and returns the root to zero scale once the content has shrunk.
 */
#include "ui/PanelManager.h"

#include "common/Extensions.h"
#include "platform/tween.h"

KB_ENUM(PanelType, {"Settings", 0}, {"NoInternetPanel", 1}, {"LevelCompletePanel", 3})

KB_REGISTER(PanelManager, s) {
  s.Field("panelCategory", &PanelManager::panelCategory);
  s.Field("openTime", &PanelManager::openTime);
  s.Field("closeTime", &PanelManager::closeTime);
  s.Field("bgFade", &PanelManager::bgFade);
  s.Field("popScaleFact", &PanelManager::popScaleFact);
  s.Field("sequentialPopupTime", &PanelManager::sequentialPopupTime);
  s.Field("sequentialPopupDelay", &PanelManager::sequentialPopupDelay);
  s.Field("latePopTime", &PanelManager::latePopTime);
  s.Field("openDelay", &PanelManager::openDelay);
  s.Field("blackFadedBg", &PanelManager::blackFadedBg);
  s.Field("mainPanelParent", &PanelManager::mainPanelParent);
  s.Field("latePopObjRT", &PanelManager::latePopObjRT);
  s.Field("sequentialPopupRTs", &PanelManager::sequentialPopupRTs);
  s.Operation("OpenPanel", &PanelManager::OpenPanel);
  s.Operation("ClosePanel", &PanelManager::ClosePanel);
}

using AddOns::Extensions;
using kb::Vector3;

namespace {

kb::Transform* TransformOf(const kb::Ref<kb::RectTransform>& rt) {
  return rt ? &rt->transform() : nullptr;
}

}  // namespace

void PanelManager::Awake() {
  transform().SetLocalScale(Vector3::zero());
  // Settled once here, so a late element assigned after Awake is not popped up.
  _haveLatePopObject = static_cast<bool>(latePopObjRT);
  isActive = false;
  _panelRT = GetComponent<kb::RectTransform>();
}

void PanelManager::OpenPanel() {
  if (!gameObject().activeInHierarchy()) gameObject().SetActive(true);
  if (isActive) return;
  if (panelCategory == PanelType::NoInternetPanel) Invoke("PauseGame", 1.5f, [this] { PauseGame(); });
  isActive = true;

  transform().SetLocalScale(Vector3::one());
  if (blackFadedBg) blackFadedBg->gameObject().SetActive(true);
  if (mainPanelParent) mainPanelParent->transform().SetLocalScale(Vector3::zero());

  if (blackFadedBg)
    kb::Tweens::Fade(*blackFadedBg, bgFade, openTime).SetDelay(openDelay + sequentialPopupDelay);
  Extensions::PopUp(TransformOf(mainPanelParent), popScaleFact, openTime, openDelay, false, true);
  // Each element starts one sequentialPopupDelay after the one before it: with the default times,
  // at 0.5, 0.6 and 0.7 s.
  for (size_t i = 0; i < sequentialPopupRTs.size(); ++i)
    Extensions::PopUp(TransformOf(sequentialPopupRTs[i]), popScaleFact, sequentialPopupTime,
                      openTime + openDelay + sequentialPopupDelay * static_cast<float>(i), false, true);
  // With latePopTime at 0 and four listed elements of 0.15 s, the late element starts at 0.15 * 4
  // * 3 = 1.8 s, plus openDelay.
  const float late = latePopTime > 0.0f
                         ? latePopTime
                         : sequentialPopupTime * static_cast<float>(sequentialPopupRTs.size()) * 3.0f;
  if (_haveLatePopObject)
    Extensions::PopUp(TransformOf(latePopObjRT), popScaleFact, sequentialPopupTime, late + openDelay, false,
                      true);
}

void PanelManager::ClosePanel() {
  // Comes before the isActive test, so a call on a closed panel also ends a pause. A scale above 1
  // is left alone.
  if (kb::Time::timeScale() < 1.0f) kb::Time::SetTimeScale(1.0f);
  if (!isActive) return;
  // Without this, a no-connection panel closed after 1 s would still stop time at 1.5 s.
  CancelInvoke();
  isActive = false;
  if (blackFadedBg) {
    // The callback holds its own reference and tests it, since the image may be gone when the fade
    // ends.
    kb::Ref<kb::Image> bg = blackFadedBg;
    kb::Tweens::Fade(*blackFadedBg, 0.0f, closeTime).OnComplete([bg] {
      if (bg) bg->gameObject().SetActive(false);
    });
  }
  if (mainPanelParent) {
    kb::Ref<kb::Transform> root(&transform());
    // With the default closeTime the root collapses 0.7 s after the call: 0.2 s of delay, then 0.5
    // s of shrinking.
    kb::Tweens::Scale(mainPanelParent->transform(), 0.0f, closeTime).SetDelay(0.2f).OnComplete([root] {
      if (root) root->SetLocalScale(Vector3::zero());
    });
  } else {
    transform().SetLocalScale(Vector3::zero());
  }
}

void PanelManager::PauseGame() {
  kb::Time::SetTimeScale(0.0f);
}
