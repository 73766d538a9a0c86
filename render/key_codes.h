#pragma once
// The keys of the window (SDL's key codes) or of the page (the browser's key names, as
// KeyboardEvent.key gives them) as the game's codes. The same keys in both: letters, digits,
// F1 to F12, Escape, Return, Space, Backspace, Tab and the arrows.
#ifdef __EMSCRIPTEN__
#include <string_view>
#else
#include <SDL.h>
#endif

#include "platform/input.h"

namespace kb::render {

// KeyCode::None for a key the game has no code for.
#ifdef __EMSCRIPTEN__
KeyCode ToKeyCode(std::string_view key);
#else
KeyCode ToKeyCode(SDL_Keycode key);
#endif

}  // namespace kb::render
