#pragma once
// What a window or a page tells the game, whoever delivered it (SDL on the desktop, the browser's
// own events in the page): touches and clicks, keys as the game's codes, focus, going to the
// background and back, and the close. Positions are the engine's screen pixels with (0, 0) at
// the bottom left.
#include "platform/engine/math.h"
#include "platform/input.h"

namespace kb::render {

enum class WindowEventKind {
  PointerDown,
  PointerMove,
  PointerUp,
  KeyDown,
  KeyUp,
  FocusGained,
  FocusLost,
  Minimised,  // the app goes to the background: the game pauses
  Restored,   // back in front: the game resumes
  Quit,
};

struct WindowEvent {
  WindowEventKind kind;
  int fingerId = 0;
  Vector2 position;
  KeyCode key = KeyCode::None;
};

}  // namespace kb::render
