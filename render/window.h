#pragma once
// The game's window and its OpenGL 3.3 core context (SDL2 + libepoxy). One exists at a time.
//
// Offscreen (screenshots, tests, CI) the window is SDL's offscreen video driver: no X server, the
// same GL drawing, read back with ReadPixels. A run that asked for a real window but only found
// the offscreen or dummy driver has no display; Open says so instead of showing nothing.
#include <memory>
#include <string>

struct SDL_Window;

namespace kb::render {

struct WindowOptions {
  std::string title = "Kickback";
  int width = 540;  // portrait, like the phone the game was designed for
  int height = 960;
  bool offscreen = false;  // draw without a display (SDL's offscreen driver)
  bool vsync = true;
};

struct PixelSize {
  int width = 0;
  int height = 0;
};

class Window {
 public:
  // Opens the window or returns an error text, a clause to follow "because" ("there is no
  // display (...)"); never throws.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  SDL_Window* handle() const { return _window; }
  // The GL drawable in pixels (on a high-density screen larger than the window's points).
  PixelSize drawableSize() const;
  bool offscreen() const { return _offscreen; }
  bool vsync() const { return _vsync; }
  void Present();
  // Full screen on the window's display, or back to the window as it was (F11).
  void ToggleFullScreen();
  bool fullScreen() const;
  // "4.5 (Core Profile) Mesa ... | llvmpipe ..." for the start-up log line.
  std::string Describe() const;

 private:
  Window() = default;
  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  bool _offscreen = false;
  bool _vsync = false;
};

}  // namespace kb::render
