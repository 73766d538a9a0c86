// The memory overlay: a reading on its first frame and every 2 s of game time after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "diagnostics/MemoryProfilerDisplay.h"
#include "platform/engine.h"
#include "platform/memory.h"
#include "platform/ui.h"
#include "support/headless_game.h"

using namespace kb;

namespace {

// The -1 defaults mean "not read", as a real figure cannot be negative.
struct Shown {
  long allocated = -1;
  long reserved = -1;
};

// The two figures of the label, or -1 where the text does not read as the overlay's.
Shown Parse(const std::string& text) {
  Shown shown;
  // The one-character conversion writes that character and a terminating zero, well within this
  // buffer.
  char tail[8] = {};
  // All three conversions must succeed. The last captures the closing "s", without which the
  // ending of the text would go unchecked, since sscanf does not report a mismatch after its final
  // conversion.
  if (std::sscanf(text.c_str(), "Allocated: %ldMBs \nReserved: %ldMB%1s", &shown.allocated, &shown.reserved,
                  tail) != 3 ||
      std::string(tail) != "s")
    return {};
  return shown;
}

TEST(MemoryOverlay, ShowsTheAllocatorsFiguresAndRefreshesThemEveryTwoSeconds) {
  test::HeadlessGame game;
  GameObject& overlay = GameObject::Create("Memory");
  Text& label = overlay.AddComponent<Text>();
  MemoryProfilerDisplay& memory = overlay.AddComponent<MemoryProfilerDisplay>();
  game.StepFrames(1);
  const Shown first = Parse(label.text);
  ASSERT_GE(first.allocated, 0) << label.text;
  EXPECT_GE(first.reserved, first.allocated);
  // Shifting by 20 turns bytes into whole megabytes. The tolerance of 2 allows for rounding and
  // for allocations made since the reading.
  EXPECT_NEAR(static_cast<double>(first.allocated), static_cast<double>(Memory::allocatedBytes() >> 20), 2.0);

  // 64 MB; the checks ask for a rise of 60, which leaves room for other memory being freed
  // meanwhile.
  constexpr size_t kBlock = 64u << 20;
  auto block = std::make_unique<char[]>(kBlock);
  // Writing to the whole block makes it memory in actual use, not merely an unused allocation.
  std::memset(block.get(), 1, kBlock);
  game.StepSeconds(1.9f);
  EXPECT_EQ(Parse(label.text).allocated, first.allocated) << "no reading before 2 s";
  game.StepSeconds(0.1f);
  EXPECT_GE(Parse(label.text).allocated, first.allocated + 60) << label.text;
  EXPECT_GE(memory.m_allocatedRam, 60.0f);

  // Game time is stopped before the block is freed, so the label must go on showing the old,
  // higher figure through 600 frames.
  Time::SetTimeScale(0.0f);
  block.reset();
  game.StepFrames(600);
  EXPECT_GE(Parse(label.text).allocated, first.allocated + 60) << "readings run in game time";
  EXPECT_EQ(block, nullptr);
}

// The readings go into the component's fields, so they can be checked without a Text on the
// object; its absence must not be logged as an error.
TEST(MemoryOverlay, WithoutALabelStillTakesItsReadings) {
  test::HeadlessGame game;
  MemoryProfilerDisplay& memory = GameObject::Create("Bare").AddComponent<MemoryProfilerDisplay>();
  game.StepFrames(1);
  EXPECT_GT(memory.m_allocatedRam, 0.0f);
  EXPECT_GE(memory.m_reservedRam, memory.m_allocatedRam);
  EXPECT_EQ(game.log().Count(LogLevel::Error), 0);
}

}  // namespace
