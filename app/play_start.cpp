#include "app/play_start.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/ui.h"
#include "platform/ui/ui_system.h"
#include "ui/StartButtonTap.h"
#include "ui/UIManager.h"

namespace kb::app {

namespace {

bool WaitsForStart() {
  LevelManager* levels = LevelManager::instance.Get();
  GameManager* session = GameManager::Instance.Get();
  return levels && session && session->currentGunController &&
         levels->currentLevelState == LevelState::ToBeStarted;
}

}  // namespace

bool StartPlayDirectly() {
  if (!WaitsForStart()) return false;
  if (UIManager* ui = UIManager::Instance.Get()) {
    ui->StartGameplay();
  } else {
    LevelManager::instance->StartLevelPlay();
    GameManager::Instance->StartGameplay();
  }
  return LevelManager::instance->currentLevelState == LevelState::InPlay;
}

void PlayStarter::BeforeFrame(uint64_t frame) {
  if (_done || !_startAt) return;
  // With an interface the start is a player's tap on the start button; it waits while anything
  // (the splash) covers the button.
  if (UISystem::Find() && StartButtonTap::FindStartButton()) {
    _tap.BeforeFrame(static_cast<long long>(frame));
    return;
  }
  if (static_cast<long long>(frame) < *_startAt || !WaitsForStart()) return;
  StartPlayDirectly();
  _done = true;
}

void PlayStarter::AfterFrame(uint64_t frame) {
  _tap.AfterFrame(static_cast<long long>(frame));  // once started, it taps no more
  if (_startFrame || !LevelManager::instance) return;
  if (LevelManager::instance->currentLevelState != LevelState::ToBeStarted) _startFrame = frame;
}

}  // namespace kb::app
