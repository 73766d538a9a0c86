#pragma once
// The inspector (F1 with `kickback --dev`): Dear ImGui windows over the running game. This host
// owns ImGui's context and its SDL2 / OpenGL 3 back ends; each panel is a function that fills
// one window every frame while the inspector is open.
//
// Input: while it is open, ImGui sees every event. A press on an inspector window, a drag that
// began on one, and keys while ImGui types into a field are the inspector's alone: they reach
// neither the game nor the flight recorder. A press in the scene outside its windows is a pick
// (the scene-click callback), never a shot. A press the game saw before the inspector opened
// keeps going to the game until released, so neither side is left with half a click.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kb {
class Engine;
}

namespace kb::devtools {

struct InspectorPanel {
  std::string title;
  // Fills the window (between ImGui::Begin and ImGui::End, which the host calls).
  std::function<void(Engine& engine)> draw;
  // Where the window first opens, as shares of the game's window (top-left origin), so the
  // layout fits a small test window as well as a large screen.
  float x = 0.02f, y = 0.01f, width = 0.46f, height = 0.3f;
};

// A rectangle an inspector window covered in the last frame drawn (window coordinates).
struct InspectorRect {
  float x0, y0, x1, y1;
  bool Contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

class Inspector {
 public:
  // `window` is the game's window, its GL context current (the inspector draws with it).
  explicit Inspector(SDL_Window* window);
  ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  void AddPanel(InspectorPanel panel);
  bool open() const { return _open; }
  void SetOpen(bool open);

  // Called for a left press in the scene (not over an inspector window) while open, with the
  // point in window coordinates (top-left origin).
  void OnSceneClick(std::function<void(int x, int y)> click) { _sceneClick = std::move(click); }

  // Gives ImGui the event; true when it is the inspector's and must reach nothing else.
  bool TakeEvent(const SDL_Event& event);
  // While open: one ImGui frame with every panel, drawn into the current framebuffer (or, not
  // `shown`, only laid out: a picture taken at once lays its windows out first).
  void Draw(Engine& engine, bool shown = true);

  // The windows as they were last drawn (empty while closed).
  const std::vector<InspectorRect>& windowRects() const { return _rects; }
  bool OverWindow(float x, float y) const;

 private:
  void Feed(const SDL_Event& event);
  void FeedKey(const SDL_Event& event);
  void ReleaseLateKeys();
  bool TakeMouseButton(const SDL_Event& event);
  bool TakeKey(const SDL_Event& event);
  bool TakeFinger(const SDL_Event& event);
  void RememberWindowRects();

  SDL_Window* _window;
  std::vector<InspectorPanel> _panels;
  std::function<void(int, int)> _sceneClick;
  std::vector<InspectorRect> _rects;
  bool _open = false;
  // The pointer as the events tell it (ImGui reads it from here, not from SDL's global state,
  // so events pushed by a test drive it as a real mouse does).
  float _mouseX = -1, _mouseY = -1;
  uint32_t _buttonsHeld = 0;     // by SDL button bit
  uint32_t _buttonsPressed = 0;  // since the last frame drawn
  uint32_t _gameButtons = 0;     // presses the game saw, until released
  // This version of ImGui reads keys as held or not once a frame: a key pressed and released
  // between two frames (a quick tap, a shortcut sent by a tool) is let go after the next one.
  std::set<SDL_Scancode> _keysPressed;  // since the last frame drawn
  std::vector<SDL_Event> _lateKeyUps;
  std::set<SDL_FingerID> _gameFingers;
  std::set<SDL_Keycode> _gameKeys;
};

}  // namespace kb::devtools
