#include "render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/engine/log.h"
#include "render/library_noise.h"

namespace kb::render {
namespace {

bool DriverIsVirtual(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// libwayland prints its own line to stderr when it has nowhere to connect; with neither of
// the variables it connects by set, no Wayland display can be there to find, so SDL skips it
// (a driver chosen in SDL_VIDEODRIVER still wins over this hint).
void SkipWaylandWithoutOne() {
  if (std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR")) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || std::strcmp(name, "wayland") == 0) continue;
    drivers += (drivers.empty() ? "" : ",") + std::string(name);
  }
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return std::unique_ptr<Window>{};
  };
  RouteLibraryMessagesToLog();
  if (options.offscreen)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else
    SkipWaylandWithoutOne();
  // Touches and the mouse are told apart by the window's input layer; SDL must not fake one
  // from the other on its own.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(std::string("there is no display (SDL: ") + SDL_GetError() + ")");
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!options.offscreen && DriverIsVirtual(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(std::string("there is no display (SDL has only its ") + driver + " video driver)");
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
  if (!window) {
    std::string text = std::string("SDL cannot open a window (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(text);
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context || epoxy_gl_version() < 33) {
    std::string text = std::string("there is no OpenGL 3.3 core context (") + SDL_GetError() + ")";
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(text);
  }
  std::unique_ptr<Window> out(new Window());
  out->_window = window;
  out->_context = context;
  out->_offscreen = DriverIsVirtual(driver);
  // Adaptive vsync where the driver has it, plain vsync otherwise; the run loop paces itself
  // when neither is there.
  out->_vsync = options.vsync && !out->_offscreen &&
                (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!out->_vsync) SDL_GL_SetSwapInterval(0);
  return out;
}

Window::~Window() {
  if (!_window) return;
  // Released in the reverse order of creation. GL objects belong to this context, so their owners
  // should be gone before the window is.
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize Window::drawableSize() const {
  PixelSize size;
  SDL_GL_GetDrawableSize(_window, &size.width, &size.height);
  return size;
}

void Window::Present() {
  SDL_GL_SwapWindow(_window);
}

void Window::ToggleFullScreen() {
  if (_offscreen) return;
  if (SDL_SetWindowFullscreen(_window, fullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(std::string("full screen: ") + SDL_GetError());
}

bool Window::fullScreen() const {
  return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

std::string Window::Describe() const {
  auto text = [](GLenum name) {
    // glGetString gives null on an error, and a std::string must not be built from null.
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return "OpenGL " + text(GL_VERSION) + " | " + text(GL_RENDERER) + " | SDL video driver " +
         SDL_GetCurrentVideoDriver();
}

}  // namespace kb::render
