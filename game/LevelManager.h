#pragma once
// The level: saved level number to catalogue entry, assembly of the course, the level state
// machine, and the four moments of a level with their analytics events.
#include "game/LevelBlocks_SO.h"
#include "game/LevelState.h"
#include "game/LevelsData_SO.h"
#include "platform/engine.h"

class LevelManager : public kb::Component {
  KB_COMPONENT(LevelManager)

 public:
  // The live level manager; set on creation, never cleared.
  static kb::Ref<LevelManager> instance;

  kb::Ref<LevelsData_SO> levelsData;
  kb::Ref<LevelBlocks_SO> levelBlocksData;
  int customLevel = 0;  // development mode: the level number to show instead; 0 = none
  LevelState currentLevelState = LevelState::ToBeStarted;

  // Assembles the level of the saved level number.
  void LoadCurrentLevel();
  // Saved level number + 1, then that level replaces the current one.
  void LoadNextLevel();
  // The assembly has placed every block: "level_start", state ToBeStarted.
  void LevelLoaded();
  // The player started: state InPlay, start time remembered.
  void StartLevelPlay();
  // A multiplier block was hit. Only the first completion of a level in play counts.
  void LevelCompleted(int multiplier);
  // The gun dropped out of the level in play.
  void LevelFailed();
  // Builds the course of catalogue entry `levelNumber` (0-based) and announces it.
  void LoadLevel(int levelNumber);
  // Development command: measures the blocks again and shows `customLevel`.
  void SeeCustomLevel();

  int currentLevelPrefab() const { return _currentLevelPrefab; }
  float levelPlayTime() const { return _levelPlayTime; }
  // The multiplier the level was completed with; 0 until then.
  int completedMultiplier() const { return _completedMultiplier; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  // Saved level number (1-based) to catalogue index (0-based), wrapping round the catalogue.
  int ClampInAvailableLevels(int levelNum) const;
  kb::Transform& CreateLevelRoot();

  float _levelPlayTime = 0.0f;  // game seconds since the scene load when play started
  int _currentLevelPrefab = 0;
  int _completedMultiplier = 0;
};
