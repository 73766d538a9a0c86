#pragma once
// SDL's key codes as the game's.
#include <SDL.h>

#include "platform/input.h"

namespace kb::render {

// KeyCode::None for a key the game has no code for.
KeyCode ToKeyCode(SDL_Keycode key);

}  // namespace kb::render
