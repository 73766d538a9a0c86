#pragma once
// What the events of the game's window or page do to the game: touches, clicks and keys into the
// input queue; focus, going to the background and the close as the engine's notifications; and
// the window's own keys:
//   Escape  backs out, as a phone's back button does: it closes the settings or the
//           no-connection panel when one is open, does nothing on the reward panel (its one way
//           on is continue), and with no panel open quits as closing the window does (a page,
//           which cannot close its tab, stays)
//   F11     full screen on and off
// The desktop's SDL events (app/window_sdl_events.h) and the browser's (app/web_main.cpp) both
// come here, already turned into window events, so the two behave the same.
#include <functional>

#include "render/window_event.h"

namespace kb {
class Engine;
}

namespace kb::app {

// What Escape did.
enum class BackOutcome { ClosedPanel, KeptPanel, Quit, Stayed };
// Escape's work on the game as it stands; `mayQuit` false: with no panel open it does nothing.
BackOutcome BackOut(Engine& engine, bool mayQuit = true);

class WindowEvents {
 public:
  // What the events ask of the window itself.
  struct Window {
    std::function<void()> toggleFullScreen;
    std::function<void(bool paused)> pauseSound;
    bool mayQuit = true;  // false: a page, which cannot close its tab
  };

  explicit WindowEvents(Window window) : _window(std::move(window)) {}

  void Apply(Engine& engine, const render::WindowEvent& event);

 private:
  // True when the key is the window's own and was handled.
  bool WindowKey(Engine& engine, const render::WindowEvent& event);

  Window _window;
  bool _focused = true;  // the run loop gives the first focus after the first frame
  bool _paused = false;
};

}  // namespace kb::app
