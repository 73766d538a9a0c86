#pragma once
// The desktop window's SDL events, turned into window events and handed to the game as
// app/window_events.h says. Kept apart from the window itself, so that SDL's events can be fed
// to it headless.
#include <SDL.h>

#include "app/window_events.h"
#include "render/sdl_input.h"

namespace kb::app {

class SdlWindowEvents {
 public:
  explicit SdlWindowEvents(WindowEvents::Window window) : _events(std::move(window)) {}

  void Handle(Engine& engine, const SDL_Event& event, const render::ScreenMapping& screen);

 private:
  render::InputTranslator _input;
  WindowEvents _events;
};

}  // namespace kb::app
