/*
 * Copies the clock and level into a plain snapshot for display, and writes the two clock settings
 * back within fixed bounds.
 */
#include "devtools/engine_state.h"

#include <algorithm>

#include "game/LevelManager.h"
#include "game/Prefs.h"
#include "platform/engine/engine_core.h"

namespace kb::devtools {

EngineState ReadEngineState(Engine& engine) {
  const Engine::Clock& clock = engine.clock();
  EngineState state;
  state.timeScale = clock.timeScale;
  state.fixedStep = clock.fixedDeltaTime;
  state.frame = clock.frameCount;
  state.gameTime = clock.time;
  state.level = AddOns::Prefs::UserLev();
  if (LevelManager* level = LevelManager::instance.Get()) {
    state.catalogueEntry = level->currentLevelPrefab();
    // LevelState{} only picks the enum to describe; a value without a name leaves levelState
    // empty.
    if (const std::string* name =
            DescribeEnum(LevelState{}).NameOf(static_cast<int>(level->currentLevelState)))
      state.levelState = *name;
  }
  return state;
}

void SetTimeScale(Engine& engine, float scale) {
  engine.clock().timeScale = std::clamp(scale, kLeastTimeScale, kMostTimeScale);
}

void SetFixedStep(Engine& engine, float step) {
  // A step of 0 becomes 0.005 and a step of 1 becomes 0.1.
  engine.clock().fixedDeltaTime = std::clamp(step, kLeastFixedStep, kMostFixedStep);
}

}  // namespace kb::devtools
