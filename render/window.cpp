#include "render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kb::render {
namespace {

bool DriverIsVirtual(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// A window and a GL 3.3 core context with `samples` samples a pixel (0: plain), or what went
// wrong; nothing is left open on failure.
std::string OpenWithSamples(const WindowOptions& options, int samples, SDL_Window** window,
                            SDL_GLContext* context) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  *window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
  if (!*window) return std::string("cannot open a window: ") + SDL_GetError();
  *context = SDL_GL_CreateContext(*window);
  if (!*context || epoxy_gl_version() < 33) {
    std::string text = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    if (*context) SDL_GL_DeleteContext(*context);
    SDL_DestroyWindow(*window);
    *window = nullptr;
    *context = nullptr;
    return text;
  }
  return {};
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return std::unique_ptr<Window>{};
  };
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Touches and the mouse are told apart by the window's input layer; SDL must not fake one
  // from the other on its own.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!options.offscreen && DriverIsVirtual(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(std::string("no display (only SDL's ") + driver + " video driver is available)");
  }

  // Multisampled first; a driver that has no such pixel format or context gets a plain one.
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  const int wanted = std::max(0, options.multisamples);
  std::string problem = OpenWithSamples(options, wanted, &window, &context);
  if (!problem.empty() && wanted > 0) problem = OpenWithSamples(options, 0, &window, &context);
  if (!problem.empty()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(problem);
  }
  std::unique_ptr<Window> out(new Window());
  out->_window = window;
  out->_context = context;
  out->_offscreen = DriverIsVirtual(driver);
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  out->_multisamples = samples > 1 ? samples : 0;
  if (out->_multisamples) glEnable(GL_MULTISAMPLE);
  // Adaptive vsync where the driver has it, plain vsync otherwise; the run loop paces itself
  // when neither is there.
  out->_vsync = options.vsync && !out->_offscreen &&
                (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!out->_vsync) SDL_GL_SetSwapInterval(0);
  return out;
}

Window::~Window() {
  if (!_window) return;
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

std::string Window::Describe() const {
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  const std::string samples =
      _multisamples ? std::to_string(_multisamples) + "x multisampling" : std::string("no multisampling");
  return "OpenGL " + text(GL_VERSION) + " | " + text(GL_RENDERER) + " | " + samples + " | SDL video driver " +
         SDL_GetCurrentVideoDriver();
}

}  // namespace kb::render
