/*
 * Decides which catalogue entry to show and moves the level through its states, reporting each
 * start, win and failure to analytics. The saved level number is the source of truth: it is turned
 * into a catalogue index on loading and raised on a win. GameManager and UIManager are told of a
 * win from here, and GameManager in turn sets the Ended state. Play must be started before a
 * completion counts.
 */
#include "game/LevelManager.h"

#include <cmath>
#include <limits>

#include "analytics/Analytics.h"
#include "analytics/EventsHandler.h"
#include "common/Debugger.h"
#include "common/Extensions.h"
#include "common/NumberText.h"
#include "game/GameManager.h"
#include "game/Prefs.h"
#include "ui/UIManager.h"

using AddOns::Prefs;
using AddOns::ToText;

kb::Ref<LevelManager> LevelManager::instance;

namespace {

// The level after `level`; the very last level number stays the last instead of wrapping round.
int LevelAfter(int level) {
  return level < std::numeric_limits<int>::max() ? level + 1 : level;
}

}  // namespace

KB_REGISTER(LevelManager, s) {
  s.Field("levelsData", &LevelManager::levelsData);
  s.Field("levelBlocksData", &LevelManager::levelBlocksData);
  s.Field("customLevel", &LevelManager::customLevel);
  s.Operation("LoadCurrentLevel", &LevelManager::LoadCurrentLevel);
  s.Operation("LoadNextLevel", &LevelManager::LoadNextLevel);
  s.Operation("StartLevelPlay", &LevelManager::StartLevelPlay);
  s.Operation("LevelCompleted", &LevelManager::LevelCompleted);
  s.Operation("LoadLevel", &LevelManager::LoadLevel);
  s.Operation("SeeCustomLevel", &LevelManager::SeeCustomLevel);
}

void LevelManager::Awake() {
  // Course spacing comes from these lengths, so they are measured before a level is assembled.
  if (levelBlocksData)
    levelBlocksData->ReadAllBlocksLengths();
  else
    kb::Log::Error("LevelManager: no block catalogue (levelBlocksData) is set");
  instance = this;
}

void LevelManager::Start() {
  if (AddOns::Extensions::IsDevelopmentMode() && customLevel > 0)
    LoadLevel(ClampInAvailableLevels(customLevel));
}

int LevelManager::ClampInAvailableLevels(int levelNum) const {
  const int n = levelsData ? static_cast<int>(levelsData->levels.size()) : 0;
  int index = levelNum - 1;
  // With 5 levels, number 5 gives index 4, 6 gives 5 % 5 = 0 and 12 gives 11 % 5 = 1. Numbers are
  // expected to start at 1, as only the upper end wraps; without a catalogue the index passes
  // through and LoadLevel refuses to build.
  if (n > 0 && index >= n) index %= n;
  return index;
}

void LevelManager::LoadCurrentLevel() {
  LoadLevel(ClampInAvailableLevels(Prefs::UserLev()));
}

void LevelManager::LoadNextLevel() {
  // The saved number may grow past the size of the catalogue; wrapping happens on lookup alone, so
  // analytics still sees the player's real level number.
  Prefs::SetUserLev(LevelAfter(Prefs::UserLev()));
  LoadCurrentLevel();
}

void LevelManager::SeeCustomLevel() {
  if (customLevel <= 0) {
    AddOns::Debugger::LogStatus("Please provide the custom level number first");
    return;
  }
  // Measured again so that templates edited since Awake are spaced by their present lengths.
  if (levelBlocksData) levelBlocksData->ReadAllBlocksLengths();
  LoadLevel(ClampInAvailableLevels(customLevel));
}

void LevelManager::LevelLoaded() {
  const int levelNumber = Prefs::UserLev();
  // The id is the 0-based catalogue index and level_number the saved number, so with 5 levels a
  // player at level 6 reports id 0 and level_number 6.
  const kb::EventParams details{{"id", _currentLevelPrefab}, {"level_number", levelNumber}};
  EventsHandler::LogEvent("level_start", &details);
  if (Analytics::inst) Analytics::GA_ProgStart(ToText(_currentLevelPrefab), ToText(levelNumber));
  _levelPlayTime = 0.0f;
  currentLevelState = LevelState::ToBeStarted;
}

void LevelManager::StartLevelPlay() {
  currentLevelState = LevelState::InPlay;
  _levelPlayTime = kb::Time::timeSinceLevelLoad();
}

void LevelManager::LevelCompleted(int multiplier) {
  // A second bullet reaching another multiplier block must not pay or advance twice.
  if (currentLevelState != LevelState::InPlay) return;
  _completedMultiplier = multiplier;
  const float t = kb::Time::timeSinceLevelLoad();
  const float s = _levelPlayTime;
  // Taken before the saved number is raised below, so the events name the level just played.
  const int levelNumber = Prefs::UserLev();
  // This call sets currentLevelState to Ended, which makes the check at the top turn away later
  // hits.
  if (GameManager::Instance) GameManager::Instance->LevelCompleted();
  if (UIManager::Instance) UIManager::Instance->LevelCompleted(multiplier);
  const float timeTaken = std::trunc(t) - s;
  const kb::EventParams details{
      {"id", _currentLevelPrefab}, {"level_number", levelNumber}, {"time_taken", timeTaken}};
  EventsHandler::LogEvent("level_completed", &details);
  if (Analytics::inst)
    Analytics::GA_ProgComplete(ToText(_currentLevelPrefab), ToText(levelNumber), ToText(timeTaken));
  // Saved at the moment of the win, so the next LoadCurrentLevel, including the one after a scene
  // reload, builds the following level.
  Prefs::SetUserLev(LevelAfter(Prefs::UserLev()));
}

void LevelManager::LevelFailed() {
  // Leaving InPlay means a bullet that still reaches a multiplier block cannot turn the failure
  // into a win. The saved number stays as it is, so the reload brings back the same level.
  currentLevelState = LevelState::Failed;
  const int levelNumber = Prefs::UserLev();
  const kb::EventParams details{{"id", _currentLevelPrefab}, {"level_number", levelNumber}};
  EventsHandler::LogEvent("level_failed", &details);
  if (Analytics::inst) Analytics::GA_ProgFailed(ToText(_currentLevelPrefab), ToText(levelNumber));
}
