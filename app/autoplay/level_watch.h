#pragma once
// The tools' view of how a level goes, read after each frame for their reports: which level is
// loaded, when play starts, how it ends, what it earned. The bot never looks at this; it plays
// from the screen alone.
#include <cstdint>

#include "game/LevelState.h"
#include "platform/engine/math.h"

namespace kb::app {

class LevelWatch {
 public:
  enum class Change { None, Loaded, Started, Won, Failed };

  // What happened to the level in the frame that just ran (one change per frame at most; a
  // reload shows as Loaded).
  Change AfterFrame();

  bool hasLevel() const { return _hasLevel; }
  LevelState state() const { return _state; }
  int levelNumber() const { return _levelNumber; }  // the saved level number of the loaded level
  int catalogueIndex() const { return _catalogueIndex; }
  double playStartedAt() const { return _playStartedAt; }  // game time of the scene when play started

  // Read at the moment of asking.
  static int Kills();         // enemies of the current course that are down
  static int CashPerLevel();  // the level's cash so far, before the multiplier
  static int SavedCash();
  // The multiplier of the block that was struck (its label is gone), 0 when none is.
  static int StruckMultiplier();
  static double SceneSeconds();  // game time since the scene loaded
  // Where the gun body is; false when there is no gun.
  static bool GunPosition(Vector3& at);

 private:
  const void* _manager = nullptr;  // the live level manager; a new one means a new scene
  bool _hasLevel = false;
  LevelState _state = LevelState::ToBeStarted;
  int _levelNumber = 0;
  int _catalogueIndex = 0;
  double _playStartedAt = 0;
};

}  // namespace kb::app
