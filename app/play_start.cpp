#include "app/play_start.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "ui/StartButtonTap.h"

namespace kb::app {

namespace {

bool WaitsForStart() {
  LevelManager* levels = LevelManager::instance.Get();
  GameManager* session = GameManager::Instance.Get();
  return levels && session && session->currentGunController &&
         levels->currentLevelState == LevelState::ToBeStarted;
}

}  // namespace

void PlayStarter::BeforeFrame(uint64_t frame) {
  if (_pressed) {
    Input::PointerUp(kFingerId, _pressedAt);
    _pressed = false;
    _done = true;
    return;
  }
  if (_done || !_startAt || static_cast<long long>(frame) < *_startAt || !WaitsForStart()) return;
  if (!StartButtonTap::FindStartButton()) {
    LevelManager::instance->StartLevelPlay();
    GameManager::Instance->StartGameplay();
    _done = true;
    return;
  }
  // Covered (the splash, a panel), hidden or not laid out yet: try again next frame.
  const std::optional<Vector2> centre = StartButtonTap::TappablePoint();
  if (!centre) return;
  Input::PointerDown(kFingerId, *centre);
  _pressedAt = *centre;
  _pressed = true;
}

void PlayStarter::AfterFrame(uint64_t frame) {
  if (_startFrame || !LevelManager::instance) return;
  if (LevelManager::instance->currentLevelState != LevelState::ToBeStarted) _startFrame = frame;
}

}  // namespace kb::app
