// The browser's window: a WebGL 2 context on the page's canvas. The page sizes the canvas (its
// CSS size on screen, its pixels at the device pixel ratio); the browser shows each finished
// frame when the animation frame returns, so Present has nothing to do.
#include <emscripten/html5.h>

#include "render/gl.h"
#include "render/window.h"

namespace kb::render {
namespace {

constexpr const char* kCanvas = "#canvas";

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = false;
  attributes.depth = true;
  attributes.stencil = false;
  // Smooth edges from the browser's own multisampled canvas: the renderer then draws straight
  // into it (a multisampled framebuffer of its own could not be resolved into the canvas, whose
  // format differs).
  attributes.antialias = true;
  attributes.preserveDrawingBuffer = false;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    if (error) *error = "this browser has no WebGL 2";
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  std::unique_ptr<Window> out(new Window());
  out->_context = reinterpret_cast<void*>(static_cast<intptr_t>(context));
  out->_offscreen = options.offscreen;
  out->_vsync = true;  // animation frames follow the display
  return out;
}

Window::~Window() {
  if (_context)
    emscripten_webgl_destroy_context(
        static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(_context)));
}

PixelSize Window::drawableSize() const {
  PixelSize size;
  emscripten_get_canvas_element_size(kCanvas, &size.width, &size.height);
  return size;
}

void Window::Present() {}

std::string Window::Describe() const {
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return "WebGL " + text(GL_VERSION) + " | " + text(GL_RENDERER);
}

}  // namespace kb::render
