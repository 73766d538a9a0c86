#pragma once
// The texts of the diagnostic overlays, built in a fixed buffer so that rebuilding a label while
// playing allocates nothing; a label is only written when its text changes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kb {
class Text;
}

namespace Diagnostics {

// Nearest whole number, a half going to the even neighbour (58.5 → 58, 59.5 → 60).
float RoundHalfToEven(float value);

// Text of bounded length; what does not fit is cut off.
class TextBuilder {
 public:
  TextBuilder& Append(std::string_view part);
  TextBuilder& Append(int64_t value);
  // RoundHalfToEven(value), written without decimals.
  TextBuilder& AppendRounded(float value);
  // At least two digits: 5 → "05", 125 → "125".
  TextBuilder& AppendTwoDigits(int64_t value);
  void Clear() { _size = 0; }
  std::string_view view() const { return {_chars.data(), _size}; }

 private:
  std::array<char, 192> _chars{};
  size_t _size = 0;
};

// "FPS: 60 (17 ms)\nAvg FPS: 50\nMax FPS: 60 | Min FPS: 40"
void WriteFrameRateText(TextBuilder& out, float currentFps, int32_t avgFps, int32_t maxFps, int32_t minFps);
// "Play Time: 09:59": whole minutes and seconds of the play time, each at least two digits.
void WritePlayTimeText(TextBuilder& out, float playTimeSeconds);
// "Allocated: 2MBs \nReserved: 3MBs"
void WriteMemoryText(TextBuilder& out, float allocatedMegabytes, float reservedMegabytes);

// Sets the label's text if it differs, reusing the label's storage. Nothing without a label.
void SetLabel(kb::Text* label, std::string_view text);

}  // namespace Diagnostics
