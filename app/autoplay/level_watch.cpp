/*
 * Turns the game's live state into at most one level change per frame by comparing it with what
 * was seen the frame before. The other methods are stateless and read the scene or the saved
 * values when called.
 */
#include "app/autoplay/level_watch.h"

#include "enemies/ThugCharacterHandler.h"
#include "game/LevelManager.h"
#include "game/MultiplierReporter.h"
#include "game/Prefs.h"
#include "gun/GunController.h"
#include "platform/engine.h"
#include "ui/UIManager.h"

namespace kb::app {

LevelWatch::Change LevelWatch::AfterFrame() {
  LevelManager* manager = LevelManager::instance.Get();
  if (!manager) {
    // Forgetting the manager makes the next one count as a new load. The last state and numbers
    // stay readable meanwhile.
    _manager = nullptr;
    _hasLevel = false;
    return Change::None;
  }
  if (manager != _manager) {
    _manager = manager;
    _hasLevel = true;
    _state = manager->currentLevelState;
    // Taken once per load, so it still names the level being played if the saved number moves on
    // after a win.
    _levelNumber = AddOns::Prefs::UserLev();
    _catalogueIndex = manager->currentLevelPrefab();
    return Change::Loaded;
  }
  // The course is assembled in the first frame after the load, so its index is read as it goes.
  _catalogueIndex = manager->currentLevelPrefab();
  const LevelState now = manager->currentLevelState;
  // Only the state at the end of the frame counts; a state entered and left within one frame goes
  // unseen.
  if (now == _state) return Change::None;
  _state = now;
  switch (now) {
    case LevelState::InPlay:
      _playStartedAt = manager->levelPlayTime();
      return Change::Started;
    case LevelState::Ended:
      return Change::Won;
    case LevelState::Failed:
      return Change::Failed;
    case LevelState::ToBeStarted:
      return Change::Loaded;
  }
  return Change::None;
}

// Enemies that are down may have been moved out of the course (ragdolls, loose pieces), so the
// whole scene is searched.
int LevelWatch::Kills() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return 0;
  int kills = 0;
  for (const GameObject* root : engine->activeScene().rootObjects())
    for (const ThugCharacterHandler* thug : root->GetComponentsInChildren<ThugCharacterHandler>(true))
      if (thug->isDead()) ++kills;
  return kills;
}

int LevelWatch::StruckMultiplier() {
  GameObject* level = GameObject::FindWithTag("Level");
  if (!level) return 0;
  for (const MultiplierReporter* block : level->GetComponentsInChildren<MultiplierReporter>(true))
    if (block->multiplierText && !block->multiplierText->activeSelf()) return block->multiplier;
  return 0;
}

int LevelWatch::CashPerLevel() {
  return UIManager::Instance ? UIManager::Instance->cashPerLevel : 0;
}

int LevelWatch::SavedCash() {
  return AddOns::Prefs::UserCash();
}

// Leaves the argument untouched when it returns false.
bool LevelWatch::GunPosition(Vector3& at) {
  const GunController* gun = GunController::instance.Get();
  if (!gun || !gun->gunTr) return false;
  at = gun->gunTr->position();
  return true;
}

double LevelWatch::SceneSeconds() {
  return Time::timeSinceLevelLoad();
}

}  // namespace kb::app
