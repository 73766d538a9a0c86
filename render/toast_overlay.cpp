/*
 * Holds a single message with its end time and draws it while the caller's clock is short of that
 * time. Show and Draw must therefore be given times from the same clock. Draw queues the box
 * before its text, then sets the blend state and flushes the shared batch itself.
 */
#include "render/toast_overlay.h"

#include <algorithm>

#include "render/scene_look.h"

namespace kb::render {
namespace {

constexpr double kFadeSeconds = 0.3;
// Of the window's height: the text's line, and the box's distance from the bottom.
constexpr float kLineShare = 0.028f;
constexpr float kBottomShare = 0.12f;

}  // namespace

void ToastOverlay::Show(std::string_view message, float seconds, double now) {
  _message = message;
  _until = now + seconds;
}

void ToastOverlay::Draw(QuadBatch& quads, TextRenderer& text, Viewport viewport, double now) {
  if (!showing(now)) return;
  // Full strength until the last 0.3 seconds, then a linear fall: 0.15 seconds left gives 0.5.
  const float alpha = static_cast<float>(std::min(1.0, (_until - now) / kFadeSeconds));
  const float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
  const float line = std::max(12.0f, h * kLineShare);
  // The width is estimated from the message's byte count, not measured: 20 bytes at a line of 28
  // give 336 plus 56 of padding.
  const float boxWidth = std::min(w * 0.9f, line * 0.6f * static_cast<float>(_message.size()) + line * 2);
  const float x0 = (w - boxWidth) * 0.5f, y0 = h * kBottomShare, x1 = x0 + boxWidth, y1 = y0 + line * 2;
  const Vector3 corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  quads.Add(QuadMode::Solid, 0, corners, 0, 0, 1, 1, Color{0.1f, 0.1f, 0.12f, 0.85f * alpha});
  const float box[4] = {x0, y0, x1, y1};
  text.AddScreenText(quads, _message, line, Align::Center, 0.5f, box, Color{1, 1, 1, alpha});
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  quads.Flush(Orthographic(0, w, 0, h, -1, 1));
  glDepthMask(GL_TRUE);
}

}  // namespace kb::render
