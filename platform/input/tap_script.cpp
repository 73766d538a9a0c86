/*
 * Turns a text list of taps into checked frame ranges, then plays them back as finger presses and
 * releases in the input queue. Parsing rejects the whole script at the first bad item, so playback
 * can rely on taps being in order with a gap between them. Playback keeps a cursor and a pressed
 * flag between calls, so frames must be fed in ascending order. The screen check and the point
 * scaling are separate steps that parsing does not run.
 */
#include "platform/input/tap_script.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/compat.h"
#include "platform/engine/engine_core.h"
#include "platform/input.h"

namespace kb {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The number must fill the trimmed text, so "12a", an empty string, zero and a value too large for
// long long all fail. `out` may already be overwritten when this returns false.
bool ParseFrame(std::string_view s, long long& out) {
  s = Trim(s);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 1;
}

bool ParseCoordinate(std::string_view s, float& out) {
  s = Trim(s);
  const auto [end, ec] = kb::FloatFromChars(s.data(), s.data() + s.size(), out);
  // from_chars can accept "inf" and "nan", which would defeat the later range comparisons.
  // Negative values pass here and are left to OffScreen.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// One item without its place; returns an empty string or what is wrong with it.
std::string ParseItem(std::string_view item, TapScript::Tap& tap) {
  std::string_view frames = item;
  if (const size_t at = item.find('@'); at != std::string_view::npos) {
    frames = item.substr(0, at);
    const std::string_view point = item.substr(at + 1);
    const size_t colon = point.find(':');
    Vector2 p;
    if (colon == std::string_view::npos || !ParseCoordinate(point.substr(0, colon), p.x) ||
        !ParseCoordinate(point.substr(colon + 1), p.y))
      return "expected a screen point X:Y in pixels after '@'";
    tap.point = p;
  }
  // Without a dash, substr takes the whole text, and "12" is held for frame 12 alone. A leading
  // dash leaves an empty press frame, which fails.
  const size_t dash = frames.find('-');
  if (!ParseFrame(frames.substr(0, dash), tap.pressFrame)) return "expected a frame number of at least 1";
  tap.lastHeldFrame = tap.pressFrame;
  if (dash != std::string_view::npos) {
    if (!ParseFrame(frames.substr(dash + 1), tap.lastHeldFrame)) return "expected a frame number after '-'";
    if (tap.lastHeldFrame < tap.pressFrame) return "the last held frame comes before the press";
  }
  return {};
}

}  // namespace

std::optional<TapScript> TapScript::Parse(std::string_view text, std::string* error) {
  TapScript script;
  size_t number = 0;
  while (!Trim(text).empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = Trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    ++number;
    Tap tap;
    std::string problem = ParseItem(item, tap);
    // The release takes frame lastHeldFrame + 1 for itself: after "3-5" it comes in frame 6, so
    // the next press can be in frame 7 at the earliest.
    if (problem.empty() && !script._taps.empty() && tap.pressFrame <= script._taps.back().lastHeldFrame + 1)
      problem = "starts before the tap before it has been released (frame " +
                std::to_string(script._taps.back().lastHeldFrame + 1) + ")";
    if (!problem.empty()) {
      if (error) *error = "item " + std::to_string(number) + " '" + std::string(item) + "': " + problem;
      return std::nullopt;
    }
    script._taps.push_back(tap);
  }
  return script;
}

std::string TapScript::OffScreen(int width, int height) const {
  for (size_t i = 0; i < _taps.size(); ++i) {
    if (!_taps[i].point) continue;
    const Vector2 p = *_taps[i].point;
    if (p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(width) && p.y < static_cast<float>(height)) continue;
    char point[64];
    std::snprintf(point, sizeof point, "%g:%g", static_cast<double>(p.x), static_cast<double>(p.y));
    return "item " + std::to_string(i + 1) + ": the point " + point + " is off the " + std::to_string(width) +
           " x " + std::to_string(height) + " screen, whose pixels count from 0:0 at the bottom left";
  }
  return {};
}

void TapScript::SetPointScreen(int width, int height) {
  _pointWidth = width;
  _pointHeight = height;
}

void TapScript::FeedFrame(long long frame) {
  while (_next < _taps.size()) {
    const Tap& tap = _taps[_next];
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Vector2 point = tap.point.value_or(Vector2{w * 0.5f, h * 0.5f});
    // Scaling is by proportion: x = 100 on a 200-pixel-wide point screen becomes 50 on one 100
    // pixels wide. The centre default already uses the current size.
    if (tap.point && _pointWidth > 0 && _pointHeight > 0)
      point = {point.x * w / static_cast<float>(_pointWidth), point.y * h / static_cast<float>(_pointHeight)};
    if (!_pressed) {
      if (frame < tap.pressFrame) return;
      if (frame > tap.lastHeldFrame) {  // the whole tap lies before the first fed frame
        ++_next;
        continue;
      }
      Input::PointerDown(kFingerId, point);
      _pressed = true;
      return;
    }
    // The release is due in any later frame, so a skipped frame number delays it but does not lose
    // it.
    if (frame <= tap.lastHeldFrame) return;
    Input::PointerUp(kFingerId, point);
    _pressed = false;
    ++_next;
    return;  // taps never share a frame
  }
}

}  // namespace kb
