/*
 * Turns window events into calls on the game. Apply sorts them by kind: pointers and ordinary keys
 * go to the input queue, while focus and pause changes reach the engine only when they differ from
 * the state kept here. Keys pass through WindowKey first, which holds back Escape and F11 and
 * hands a pressed Escape to BackOut.
 */
#include "app/window_events.h"

#include "platform/engine/engine_core.h"
#include "platform/input.h"
#include "ui/PanelManager.h"
#include "ui/StartButtonTap.h"

namespace kb::app {

BackOutcome BackOut(Engine& engine, bool mayQuit) {
  PanelManager* panel = TopOpenPanel();
  if (!panel) {
    if (!mayQuit) return BackOutcome::Stayed;
    engine.RequestQuit();
    return BackOutcome::Quit;
  }
  if (panel->panelCategory == PanelType::LevelCompletePanel) return BackOutcome::KeptPanel;
  panel->ClosePanel();
  return BackOutcome::ClosedPanel;
}

bool WindowEvents::WindowKey(Engine& engine, const render::WindowEvent& event) {
  if (event.key != KeyCode::Escape && event.key != KeyCode::F11) return false;
  // The release is claimed too, so the game does not get a key-up whose key-down was held back.
  if (event.kind != render::WindowEventKind::KeyDown) return true;
  if (event.key == KeyCode::Escape)
    BackOut(engine, _window.mayQuit);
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
      // Only a change goes further: _focused starts true, so a FocusGained that comes first raises
      // nothing.
      if (focused == _focused) break;
      _focused = focused;
      // Input held at this moment is cancelled before the engine passes on the loss, since its
      // release may not be reported here.
      if (!focused) Input::CancelAll();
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
      if (WindowKey(engine, event) || event.key == KeyCode::None) break;
      if (event.kind == Kind::KeyDown)
        Input::KeyDown(event.key);
      else
        Input::KeyUp(event.key);
      break;
  }
}

}  // namespace kb::app
