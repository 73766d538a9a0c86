#pragma once
// SDL's window events turned into the game's input and application notifications.
//
// One finger is one touch: the mouse's primary button is the touch with finger id 0, touch-screen
// fingers get ids from 1 (the lowest free one while they are down), and the mouse events SDL
// makes up from touches (which == SDL_TOUCH_MOUSEID) are dropped so a finger is not seen twice.
// Positions are the engine's screen pixels with (0, 0) at the bottom left; keys are the game's
// codes, and a key the game has no code for is dropped.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>

#include "platform/engine/math.h"
#include "render/window_event.h"

namespace kb::render {

struct ScreenMapping {
  int windowWidth = 1, windowHeight = 1;      // SDL's window coordinates (mouse events)
  int drawableWidth = 1, drawableHeight = 1;  // the engine's screen pixels
};

class InputTranslator {
 public:
  std::optional<WindowEvent> Translate(const SDL_Event& event, const ScreenMapping& screen);
  // Fingers currently down (for tests and the focus-loss cancel).
  size_t fingersDown() const { return _fingers.size(); }
  // Forgets every finger (the window lost focus and the game cancelled its touches).
  void Reset() { _fingers.clear(); }

 private:
  std::optional<WindowEvent> Finger(const SDL_TouchFingerEvent& finger, const ScreenMapping& screen);
  int AssignFinger(SDL_FingerID id);

  std::map<SDL_FingerID, int> _fingers;  // SDL's finger id -> ours
};

}  // namespace kb::render
