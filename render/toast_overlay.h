#pragma once
// The platform's short notice ("No mail app found", a toast on a phone): a dark box with one line
// of white text near the bottom of the window, over everything, for a few seconds of real time,
// fading out at its end. A new notice replaces the one showing.
#include <string>
#include <string_view>

#include "render/quad_batch.h"
#include "render/scene_renderer.h"
#include "render/text_renderer.h"

namespace kb::render {

class ToastOverlay {
 public:
  void Show(std::string_view message, float seconds, double now);
  // Adds the notice, if one is showing at `now`, and draws it in screen pixels.
  void Draw(QuadBatch& quads, TextRenderer& text, Viewport viewport, double now);
  bool showing(double now) const { return !_message.empty() && now < _until; }
  const std::string& message() const { return _message; }

 private:
  std::string _message;
  double _until = 0;
};

}  // namespace kb::render
