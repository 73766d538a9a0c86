/*
 * Formats the overlay texts piece by piece into a caller's TextBuilder and copies a finished text
 * into a label. The Write functions clear the builder first, so one builder serves update after
 * update. Numbers become digits in a small stack buffer, then go through the same bounded append
 * as the literals, so the cut at the end of the buffer applies to both.
 */
#include "diagnostics/OverlayText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/compat.h"
#include "platform/ui.h"

namespace Diagnostics {

float RoundHalfToEven(float value) {
  const float below = std::floor(value);
  const float fraction = value - below;
  if (fraction < 0.5f) return below;
  if (fraction > 0.5f) return below + 1.0f;
  // Exactly a half: -2.5 has -3 below it, which is odd, so the result is -2.
  return std::fmod(below, 2.0f) == 0.0f ? below : below + 1.0f;
}

TextBuilder& TextBuilder::Append(std::string_view part) {
  const size_t n = std::min(part.size(), _chars.size() - _size);
  std::copy_n(part.data(), n, _chars.data() + _size);
  _size += n;
  return *this;
}

TextBuilder& TextBuilder::Append(int64_t value) {
  // An int64 takes at most 20 characters with its sign, so the conversion has room.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  return Append(std::string_view(digits, static_cast<size_t>(end - digits)));
}

TextBuilder& TextBuilder::AppendRounded(float value) {
  if (std::isnan(value)) return Append("NaN");
  if (std::isinf(value)) return Append(value > 0 ? "Infinity" : "-Infinity");
  const float rounded = RoundHalfToEven(value);
  // Just under 2^63, where the cast to int64 would stop being defined; larger values are written
  // from the float.
  constexpr float kInt64Range = 9.2e18f;
  if (std::fabs(rounded) < kInt64Range) return Append(static_cast<int64_t>(rounded));
  char digits[64];
  const auto [end, error] =
      kb::FloatToCharsFixed(digits, digits + sizeof digits, static_cast<double>(rounded), 0);
  return Append(std::string_view(digits, static_cast<size_t>(end - digits)));
}

TextBuilder& TextBuilder::AppendTwoDigits(int64_t value) {
  if (value >= 0 && value < 10) Append("0");
  return Append(value);
}

void WriteFrameRateText(TextBuilder& out, float currentFps, int32_t avgFps, int32_t maxFps, int32_t minFps) {
  out.Clear();
  // At 60 the frame time is 16.67 ms, written as 17.
  out.Append("FPS: ").AppendRounded(currentFps).Append(" (").AppendRounded(1000.0f / currentFps);
  out.Append(" ms)\nAvg FPS: ").Append(avgFps);
  out.Append("\nMax FPS: ").Append(maxFps).Append(" | Min FPS: ").Append(minFps);
}

void WritePlayTimeText(TextBuilder& out, float playTimeSeconds) {
  constexpr float kLongest = 9.2e18f;  // within int64, far beyond any session
  // Truncated, not rounded: 599.9 s counts as 599 and reads 09:59.
  const int64_t seconds = static_cast<int64_t>(std::clamp(playTimeSeconds, 0.0f, kLongest));
  out.Clear();
  out.Append("Play Time: ").AppendTwoDigits(seconds / 60).Append(":").AppendTwoDigits(seconds % 60);
}

void WriteMemoryText(TextBuilder& out, float allocatedMegabytes, float reservedMegabytes) {
  out.Clear();
  out.Append("Allocated: ").AppendRounded(allocatedMegabytes);
  out.Append("MBs \nReserved: ").AppendRounded(reservedMegabytes).Append("MBs");
}

void SetLabel(kb::Text* label, std::string_view text) {
  if (label && label->text != text) label->text.assign(text.data(), text.size());
}

}  // namespace Diagnostics
