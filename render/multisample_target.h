#pragma once
// Smooth edges: the frame is drawn into a multisampled framebuffer of the drawable's size and
// resolved into the window's back buffer at the end, the same in the window and offscreen (a
// context's own multisampled pixels, asked of SDL, read back unsmoothed on this machine's GL, in
// the window and offscreen alike). Where the window is multisampled already, or the GL refuses
// such a framebuffer, frames go straight to the window with plain pixels.
#include "render/gl_objects.h"

namespace kb::render {

class MultisampleTarget {
 public:
  // `samples` wanted per pixel (0: none). Needs the context current.
  explicit MultisampleTarget(int samples);

  // The framebuffer this frame draws into, width x height (made again when the size changes):
  // the target's, or 0 (the window's).
  GLuint Begin(int width, int height);
  // Resolves the frame into the window's back buffer; nothing when drawing went straight there.
  void End();
  // Samples per pixel of what frames are drawn into: the window's own or the target's.
  int samples() const { return _own ? _ownSamples : _windowSamples; }

 private:
  bool Make(int width, int height);

  int _windowSamples = 0;
  int _wanted = 0;
  bool _own = false;     // frames go through the target
  bool _failed = false;  // the GL could not make one: straight to the window from now on
  int _ownSamples = 0;
  int _width = 0, _height = 0;
  Framebuffer _framebuffer;
  Renderbuffer _color, _depth;
};

}  // namespace kb::render
