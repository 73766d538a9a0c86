#include "app/play_start.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"

namespace kb::app {

namespace {

// Without an interface: what its start button would call, when the level waits and has its gun.
bool StartDirectly() {
  LevelManager* levels = LevelManager::instance.Get();
  GameManager* session = GameManager::Instance.Get();
  if (!levels || !session || !session->currentGunController) return false;
  if (levels->currentLevelState != LevelState::ToBeStarted) return false;
  levels->StartLevelPlay();
  session->StartGameplay();
  return levels->currentLevelState == LevelState::InPlay;
}

}  // namespace

void PlayStart::BeforeFrame(long long frame) {
  if (_startFrame || frame < _fromFrame) return;
  if (StartButtonTap::FindStartButton()) {
    _tap.BeforeFrame(frame);
  } else if (StartDirectly()) {
    _startFrame = frame;
  }
}

void PlayStart::AfterFrame(long long frame) {
  if (_startFrame) return;
  _tap.AfterFrame(frame);
  _startFrame = _tap.startFrame();
}

}  // namespace kb::app
