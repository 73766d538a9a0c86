/*
 * Maps an SDL event to at most one WindowEvent, or to nothing when the game has no use for it.
 * Mouse, key and window events are translated from the event alone. Fingers also depend on a map
 * kept between calls, which a press fills, a motion reads and a lift empties, so events must be
 * passed in the order SDL reports them.
 */
#include "render/sdl_input.h"

#include <algorithm>

#include "render/key_codes.h"

namespace kb::render {
namespace {

// Scales window coordinates to drawable pixels and flips y. The added half aims at the middle of
// the window's pixel: with an 800 x 600 window and a 1600 x 1200 drawable, a click at (0, 0) lands
// at (1, 1199). A window size of zero counts as 1, which keeps the division defined.
Vector2 FromWindow(int x, int y, const ScreenMapping& s) {
  const float sx =
      static_cast<float>(s.drawableWidth) / static_cast<float>(s.windowWidth > 0 ? s.windowWidth : 1);
  const float sy =
      static_cast<float>(s.drawableHeight) / static_cast<float>(s.windowHeight > 0 ? s.windowHeight : 1);
  return {(static_cast<float>(x) + 0.5f) * sx,
          static_cast<float>(s.drawableHeight) - (static_cast<float>(y) + 0.5f) * sy};
}

}  // namespace

// A finger already in the map keeps its number, so a repeated press adds no second entry.
// Otherwise numbers are tried from 1 up: with 1 and 2 down, if 1 lifts, the next finger gets 1
// while the other stays 2.
int InputTranslator::AssignFinger(SDL_FingerID id) {
  if (auto found = _fingers.find(id); found != _fingers.end()) return found->second;
  int ours = 1;
  while (
      std::any_of(_fingers.begin(), _fingers.end(), [&](const auto& entry) { return entry.second == ours; }))
    ++ours;
  _fingers[id] = ours;
  return ours;
}

std::optional<WindowEvent> InputTranslator::Finger(const SDL_TouchFingerEvent& finger,
                                                   const ScreenMapping& s) {
  // Finger positions are 0..1 across the window, top down.
  const Vector2 at{finger.x * static_cast<float>(s.drawableWidth),
                   (1.0f - finger.y) * static_cast<float>(s.drawableHeight)};
  switch (finger.type) {
    case SDL_FINGERDOWN:
      return WindowEvent{WindowEventKind::PointerDown, AssignFinger(finger.fingerId), at};
    case SDL_FINGERMOTION: {
      auto found = _fingers.find(finger.fingerId);
      if (found == _fingers.end()) return std::nullopt;  // it went down before we were looking
      return WindowEvent{WindowEventKind::PointerMove, found->second, at};
    }
    case SDL_FINGERUP: {
      auto found = _fingers.find(finger.fingerId);
      if (found == _fingers.end()) return std::nullopt;
      // Copied out first, because erasing the entry invalidates the iterator.
      const int ours = found->second;
      _fingers.erase(found);
      return WindowEvent{WindowEventKind::PointerUp, ours, at};
    }
    default:
      return std::nullopt;
  }
}

std::optional<WindowEvent> InputTranslator::Translate(const SDL_Event& event, const ScreenMapping& s) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return std::nullopt;
      return WindowEvent{
          event.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::PointerDown : WindowEventKind::PointerUp, 0,
          FromWindow(event.button.x, event.button.y, s)};
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      return WindowEvent{WindowEventKind::PointerMove, 0, FromWindow(event.motion.x, event.motion.y, s)};
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      return Finger(event.tfinger, s);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode key = ToKeyCode(event.key.keysym.sym);
      // Auto-repeat is dropped, so a held key gives a single KeyDown before its KeyUp.
      if (event.key.repeat || key == KeyCode::None) return std::nullopt;
      return WindowEvent{
          event.type == SDL_KEYDOWN ? WindowEventKind::KeyDown : WindowEventKind::KeyUp, 0, {}, key};
    }
    case SDL_QUIT:
      return WindowEvent{WindowEventKind::Quit};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          return WindowEvent{WindowEventKind::FocusGained};
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return WindowEvent{WindowEventKind::FocusLost};
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          return WindowEvent{WindowEventKind::Minimised};
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          return WindowEvent{WindowEventKind::Restored};
        case SDL_WINDOWEVENT_CLOSE:
          return WindowEvent{WindowEventKind::Quit};
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

}  // namespace kb::render
