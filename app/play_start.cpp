#include "app/play_start.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "ui/UIManager.h"

namespace kb::app {

bool TryStartPlay() {
  LevelManager* levels = LevelManager::instance.Get();
  GameManager* session = GameManager::Instance.Get();
  if (!levels || !session || !session->currentGunController) return false;
  if (levels->currentLevelState != LevelState::ToBeStarted) return false;
  // Nothing can be pressed while the start-up splash covers the screen.
  if (UIManager::DisplayingSplashScreen) return false;
  // The interface's start operation hides the menu as well; without an interface, the two
  // calls it makes.
  if (UIManager* ui = UIManager::Instance.Get()) {
    ui->StartGameplay();
  } else {
    levels->StartLevelPlay();
    session->StartGameplay();
  }
  return levels->currentLevelState == LevelState::InPlay;
}

}  // namespace kb::app
