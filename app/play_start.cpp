#include "app/play_start.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/ui/ui_system.h"

namespace kb::app {

namespace {

bool WaitsForStart() {
  LevelManager* levels = LevelManager::instance.Get();
  GameManager* session = GameManager::Instance.Get();
  return levels && session && session->currentGunController &&
         levels->currentLevelState == LevelState::ToBeStarted;
}

// The start button of the pre-play menu: an active button bound to "StartGameplay".
Button* StartButton() {
  for (GameObject* root : Engine::Current().activeScene().rootObjects())
    for (Button* button : root->GetComponentsInChildren<Button>())
      for (const EventBinding& b : button->onClick.bindings)
        if (b.operation == "StartGameplay" && button->isActiveAndEnabled()) return button;
  return nullptr;
}

}  // namespace

void PlayStarter::BeforeFrame(uint64_t frame) {
  if (_pressed) {
    const Button* button = StartButton();
    const RectTransform* rect = button ? button->GetComponent<RectTransform>() : nullptr;
    Input::PointerUp(kFingerId, rect ? rect->placedScreenRect().center() : Vector2{});
    _pressed = false;
    _done = true;
    return;
  }
  if (_done || !_startAt || static_cast<long long>(frame) < *_startAt || !WaitsForStart()) return;
  UISystem* ui = UISystem::Find();
  if (!ui) {
    LevelManager::instance->StartLevelPlay();
    GameManager::Instance->StartGameplay();
    _done = true;
    return;
  }
  Button* button = StartButton();
  const RectTransform* rect = button ? button->GetComponent<RectTransform>() : nullptr;
  if (!rect) return;
  const Vector2 centre = rect->placedScreenRect().center();
  if (ui->ButtonAt(centre) != button) return;  // covered (the splash), or not laid out yet
  Input::PointerDown(kFingerId, centre);
  _pressed = true;
}

void PlayStarter::AfterFrame(uint64_t frame) {
  if (_startFrame || !LevelManager::instance) return;
  if (LevelManager::instance->currentLevelState != LevelState::ToBeStarted) _startFrame = frame;
}

}  // namespace kb::app
