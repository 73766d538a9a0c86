#include "app/window_sdl_events.h"

namespace kb::app {

void SdlWindowEvents::Handle(Engine& engine, const SDL_Event& event, const render::ScreenMapping& screen) {
  const std::optional<render::WindowEvent> translated = _input.Translate(event, screen);
  if (!translated) return;
  // The game cancels every touch when the window loses focus: the fingers SDL still holds are
  // forgotten with them.
  if (translated->kind == render::WindowEventKind::FocusLost) _input.Reset();
  _events.Apply(engine, *translated);
}

}  // namespace kb::app
