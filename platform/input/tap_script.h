#pragma once
// A scripted finger for headless runs: a list of taps, each pressed in one frame and released
// in a later one, fed into the input queue frame by frame.
//
// Text form (the headless runner's --taps): comma-separated items, each
//   F        pressed in frame F, released in frame F+1
//   F-G      pressed in frame F, held through frame G, released in frame G+1
// optionally followed by @X:Y, the screen point in pixels (bottom-left origin, as
// Camera::WorldToScreenPoint); without it the tap lands on the screen's centre.
// Frames count from 1. Taps come in order and one at a time: a tap starts after the frame in
// which the one before it is released.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace kb {

class TapScript {
 public:
  struct Tap {
    long long pressFrame = 0;
    long long lastHeldFrame = 0;   // released in the frame after it
    std::optional<Vector2> point;  // none: the screen's centre
  };

  // Parses the text form; on an error returns nullopt and sets `error` to a message naming the
  // item ("item 2 '12-a': expected a frame number after '-'").
  static std::optional<TapScript> Parse(std::string_view text, std::string* error);

  const std::vector<Tap>& taps() const { return _taps; }
  bool empty() const { return _taps.empty(); }

  // The first point off a screen of `width` x `height` pixels, as a message naming its item;
  // "" when every point lies on it.
  std::string OffScreen(int width, int height) const;
  // The points are pixels of a `width` x `height` screen (the engine's own, as the settings give
  // it): fed to a screen of another size (a picture drawn smaller), each lands on the same place
  // of it. Until this is called, points are taken as pixels of the screen they are fed to.
  void SetPointScreen(int width, int height);

  // Pushes the presses and releases that belong to this frame into the input queue. Call it
  // once per frame, before the frame runs, with frames counting from 1.
  void FeedFrame(long long frame);

  // The finger id the script uses (the same as the mouse's).
  static constexpr int kFingerId = 0;

 private:
  std::vector<Tap> _taps;
  size_t _next = 0;  // the first tap not yet released
  bool _pressed = false;
  int _pointWidth = 0, _pointHeight = 0;  // 0: the screen's own pixels
};

}  // namespace kb
