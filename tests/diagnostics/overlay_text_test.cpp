// The overlays' texts: exact wording, halves rounded to the even neighbour, two-digit clock.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/MemoryProfilerDisplay.h"
#include "diagnostics/OverlayText.h"

namespace {

using Diagnostics::TextBuilder;

struct RoundCase {
  float value;
  const char* text;
};

// Ordinary rounding away from zero would turn 0.5 into 1, 2.5 into 3 and 58.5 into 59; here these
// halves go to the even neighbour: 0, 2 and 58. Values that are not halves go to the nearest
// number, so 60.49 gives 60.
TEST(OverlayText, RoundsToTheNearestWholeNumberWithHalvesToEven) {
  const RoundCase cases[] = {{59.5f, "60"},   {58.5f, "58"},  {0.5f, "0"},   {1.5f, "2"}, {2.5f, "2"},
                             {16.666f, "17"}, {60.49f, "60"}, {-2.5f, "-2"}, {0.0f, "0"}};
  for (const RoundCase& c : cases) {
    // A new builder for each case, because AppendRounded adds to the text already there.
    TextBuilder text;
    text.AppendRounded(c.value);
    EXPECT_EQ(text.view(), c.text) << c.value;
  }
}

TEST(OverlayText, FrameRateTextShowsRateFrameTimeAndStatistics) {
  TextBuilder text;
  Diagnostics::WriteFrameRateText(text, 60.0f, 0, 0, 1000);
  EXPECT_EQ(text.view(), "FPS: 60 (17 ms)\nAvg FPS: 0\nMax FPS: 0 | Min FPS: 1000");
  Diagnostics::WriteFrameRateText(text, 59.5f, 50, 60, 40);
  EXPECT_EQ(text.view(), "FPS: 60 (17 ms)\nAvg FPS: 50\nMax FPS: 60 | Min FPS: 40")
      << "rebuilt, not appended";
  Diagnostics::WriteFrameRateText(text, 58.5f, 50, 60, 40);
  EXPECT_EQ(text.view(), "FPS: 58 (17 ms)\nAvg FPS: 50\nMax FPS: 60 | Min FPS: 40");
  Diagnostics::WriteFrameRateText(text, 8.0f, 8, 8, 8);
  EXPECT_EQ(text.view(), "FPS: 8 (125 ms)\nAvg FPS: 8\nMax FPS: 8 | Min FPS: 8") << "125 ms is exact";
}

struct PlayTimeCase {
  float seconds;
  const char* text;
};

// Seconds are cut, not rounded: 59.99 stays at 00:59. Minutes never roll over into hours, so 125 ×
// 60 + 42 seconds read 125:42, and two digits are a minimum width, not a limit.
TEST(OverlayText, PlayTimeHasAtLeastTwoDigitsOfMinutesAndSeconds) {
  const PlayTimeCase cases[] = {{0.0f, "Play Time: 00:00"},          {5.0f, "Play Time: 00:05"},
                                {59.99f, "Play Time: 00:59"},        {9 * 60 + 59, "Play Time: 09:59"},
                                {10 * 60, "Play Time: 10:00"},       {10 * 60 + 7.5f, "Play Time: 10:07"},
                                {125 * 60 + 42, "Play Time: 125:42"}};
  for (const PlayTimeCase& c : cases) {
    TextBuilder text;
    Diagnostics::WritePlayTimeText(text, c.seconds);
    EXPECT_EQ(text.view(), c.text) << c.seconds;
  }
}

// A megabyte is 1,048,576 bytes, so 3,670,016 bytes are 3.5 MB and round to the even 4, while
// 2,621,440 are 2.5 MB and round down to 2.
TEST(OverlayText, MemoryInWholeMegabytesWithHalvesToEven) {
  TextBuilder text;
  Diagnostics::WriteMemoryText(text, MemoryProfilerDisplay::ToMegabytes(1'572'864),
                               MemoryProfilerDisplay::ToMegabytes(2'621'440));
  EXPECT_EQ(text.view(), "Allocated: 2MBs \nReserved: 2MBs") << "1.5 MB and 2.5 MB";
  // The 64-bit type is needed for 3 << 30, which is 3,221,225,472 and does not fit in a 32-bit
  // int. It reads as 3072 MB.
  Diagnostics::WriteMemoryText(text, MemoryProfilerDisplay::ToMegabytes(3'670'016),
                               MemoryProfilerDisplay::ToMegabytes(uint64_t{3} << 30));
  EXPECT_EQ(text.view(), "Allocated: 4MBs \nReserved: 3072MBs");
}

// The three pieces come to 100 + 100 + 5 = 205 characters. A shorter result proves that something
// was cut, and the first hundred characters must still be intact. The exact capacity is left open.
TEST(OverlayText, AnOverlongTextIsCutNotOverrun) {
  TextBuilder text;
  const std::string line(100, 'x');
  text.Append(line).Append(line).Append(int64_t{12345});
  EXPECT_GE(text.view().size(), 100u);
  EXPECT_LT(text.view().size(), 205u) << "kept within its buffer";
  EXPECT_EQ(text.view().substr(0, 100), line);
}

}  // namespace
