#pragma once
// What the window's events do to the game: touches, clicks and keys into the input queue;
// focus, minimise and close as the engine's notifications; and the window's own keys:
//   Escape  backs out, as a phone's back button does: it closes the settings or the
//           no-connection panel when one is open, does nothing on the reward panel (its one way
//           on is continue), and with no panel open quits as closing the window does
//   F11     full screen on and off
// Kept apart from the window itself, so that SDL's events can be fed to it headless.
#include <SDL.h>

#include <functional>

#include "render/sdl_input.h"

namespace kb {
class Engine;
}

namespace kb::app {

// What Escape did.
enum class BackOutcome { ClosedPanel, KeptPanel, Quit };
// Escape's work on the game as it stands.
BackOutcome BackOut(Engine& engine);

class WindowEvents {
 public:
  // What the events ask of the window itself.
  struct Window {
    std::function<void()> toggleFullScreen;
    std::function<void(bool paused)> pauseSound;
  };

  explicit WindowEvents(Window window) : _window(std::move(window)) {}

  void Handle(Engine& engine, const SDL_Event& event, const render::ScreenMapping& screen);

 private:
  void Apply(Engine& engine, const render::WindowEvent& event);
  // True when the key is the window's own and was handled.
  bool WindowKey(Engine& engine, const render::WindowEvent& event);

  Window _window;
  render::InputTranslator _input;
  bool _focused = true;  // the run loop gives the first focus after the first frame
  bool _paused = false;
};

}  // namespace kb::app
