#pragma once
// The inspector's engine state: the clock, the level, and the window loop's pause and single
// step (a paused game runs no frame at all: no update, no physics, nothing recorded).
#include <cstdint>
#include <string>

namespace kb {
class Engine;
}

namespace kb::devtools {

class FrameGate {
 public:
  bool paused() const { return _paused; }
  void SetPaused(bool paused) {
    _paused = paused;
    _steps = 0;
  }
  // While paused, lets one more frame run.
  void Step() {
    if (_paused) ++_steps;
  }
  // Asked before each frame: true while the game must wait (paused, no step asked for). A step
  // asked for is used up here.
  bool Hold() {
    if (!_paused) return false;
    if (_steps == 0) return true;
    --_steps;
    return false;
  }

 private:
  bool _paused = false;
  int _steps = 0;
};

struct EngineState {
  float timeScale = 1;
  float fixedStep = 0;
  uint64_t frame = 0;
  double gameTime = 0;
  int level = 0;            // the saved level number the player is on
  int catalogueEntry = -1;  // the catalogue entry it plays (-1: no level manager)
  std::string levelState;   // "InPlay", ...; empty without a level manager
};

EngineState ReadEngineState(Engine& engine);

// The edits the panel offers, kept within what the game can run.
constexpr float kLeastTimeScale = 0.0f, kMostTimeScale = 4.0f;
constexpr float kLeastFixedStep = 0.005f, kMostFixedStep = 0.1f;
void SetTimeScale(Engine& engine, float scale);
void SetFixedStep(Engine& engine, float step);

}  // namespace kb::devtools
