#include "app/window_events.h"

#include "platform/engine/engine_core.h"
#include "platform/input.h"
#include "render/key_codes.h"
#include "ui/PanelManager.h"
#include "ui/StartButtonTap.h"

namespace kb::app {

BackOutcome BackOut(Engine& engine) {
  PanelManager* panel = TopOpenPanel();
  if (!panel) {
    engine.RequestQuit();
    return BackOutcome::Quit;
  }
  if (panel->panelCategory == PanelType::LevelCompletePanel) return BackOutcome::KeptPanel;
  panel->ClosePanel();
  return BackOutcome::ClosedPanel;
}

void WindowEvents::Handle(Engine& engine, const SDL_Event& event, const render::ScreenMapping& screen) {
  if (auto translated = _input.Translate(event, screen)) Apply(engine, *translated);
}

bool WindowEvents::WindowKey(Engine& engine, const render::WindowEvent& event) {
  if (event.key != SDLK_ESCAPE && event.key != SDLK_F11) return false;
  if (event.kind != render::WindowEventKind::KeyDown) return true;
  if (event.key == SDLK_ESCAPE)
    BackOut(engine);
  else if (_window.toggleFullScreen)
    _window.toggleFullScreen();
  return true;
}

void WindowEvents::Apply(Engine& engine, const render::WindowEvent& event) {
  using Kind = render::WindowEventKind;
  switch (event.kind) {
    case Kind::Quit:
      engine.RequestQuit();
      break;
    case Kind::FocusGained:
    case Kind::FocusLost: {
      const bool focused = event.kind == Kind::FocusGained;
      if (focused == _focused) break;
      _focused = focused;
      if (!focused) {
        _input.Reset();
        Input::CancelAll();
      }
      engine.RaiseFocus(focused);
      break;
    }
    case Kind::Minimised:
    case Kind::Restored: {
      const bool paused = event.kind == Kind::Minimised;
      if (paused == _paused) break;
      _paused = paused;
      if (_window.pauseSound) _window.pauseSound(paused);
      engine.RaisePause(paused);
      break;
    }
    case Kind::PointerDown:
      Input::PointerDown(event.fingerId, event.position);
      break;
    case Kind::PointerMove:
      Input::PointerMove(event.fingerId, event.position);
      break;
    case Kind::PointerUp:
      Input::PointerUp(event.fingerId, event.position);
      break;
    case Kind::KeyDown:
    case Kind::KeyUp:
      if (WindowKey(engine, event)) break;
      if (const KeyCode key = render::ToKeyCode(event.key); key != KeyCode::None) {
        if (event.kind == Kind::KeyDown)
          Input::KeyDown(key);
        else
          Input::KeyUp(key);
      }
      break;
  }
}

}  // namespace kb::app
