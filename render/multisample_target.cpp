/*
 * Decides once, at construction, whether frames need a multisampled framebuffer, then makes it at
 * the first Begin and again whenever the size changes. Begin hands back the framebuffer to draw
 * into, and End copies its colour to the window. One failed Make turns the target off for good, so
 * later calls to Begin return 0 and End does nothing.
 */
#include "render/multisample_target.h"

#include <algorithm>

namespace kb::render {

MultisampleTarget::MultisampleTarget(int samples) {
  GLint window = 0;
  glGetIntegerv(GL_SAMPLES, &window);
  _windowSamples = window > 1 ? window : 0;
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  _wanted = std::min(samples, static_cast<int>(most));
  _own = _wanted > 1 && _windowSamples == 0;
}

GLuint MultisampleTarget::Begin(int width, int height) {
  if (!_own || _failed) return 0;
  if ((width != _width || height != _height) && !Make(width, height)) {
    _failed = true;
    _own = false;
    return 0;
  }
  return _framebuffer.id();
}

bool MultisampleTarget::Make(int width, int height) {
  _framebuffer = MakeFramebuffer();
  _color = MakeRenderbuffer();
  _depth = MakeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, _color.id());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, _wanted, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, _depth.id());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, _wanted, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer.id());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color.id());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth.id());
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  GLint samples = 0;
  // Asked while the new framebuffer is bound, since GL_SAMPLES describes the bound one and the GL
  // may give more samples than requested.
  glGetIntegerv(GL_SAMPLES, &samples);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) return false;
  _ownSamples = samples;
  _width = width;
  _height = height;
  return true;
}

void MultisampleTarget::End() {
  if (!_own) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer.id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Resolving needs equal rectangles, hence no scaling; depth is not copied.
  glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace kb::render
