// The window's pace on a made-up clock: frames shown on a fixed grid of deadlines whatever the
// swap costs, a late frame caught up on the grid, a stall starting the grid afresh instead of a
// burst, and the frame time the game sees capped after a stall; and the page's pace, where the
// browser offers a frame at each beat of the display and the early ones are skipped.
#include "app/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kb::app {
namespace {

constexpr double kSlot = 1.0 / 60.0;
constexpr double kTolerance = 1e-9;

// A presenter's loop on a clock that moves only when told: each frame works, waits for its
// deadline, then swaps (a swap that does not wait for the display still takes time).
struct PacedLoop {
  FramePacer pacer;
  double now = 100.0;
  std::vector<double> shown;     // when each frame reached the screen
  std::vector<double> realTime;  // what BeginFrame gave each frame

  void Frame(double work, double swap, int rate = 60) {
    realTime.push_back(pacer.BeginFrame(now));
    now += work;
    const double due = pacer.Deadline(now, rate);
    EXPECT_GE(due, now) << "a deadline in the past would be waited for in vain";
    now = due;
    shown.push_back(now);
    now += swap;
  }
  double Interval(size_t frame) const { return shown[frame] - shown[frame - 1]; }
};

TEST(FramePacer, ShowsFramesOneSlotApartWhateverTheSwapCosts) {
  // 2.4 ms of work and a 2.8 ms swap that does not wait for vsync: measured from the start of
  // each frame these made 51 fps; on fixed deadlines they come out of the wait.
  for (const double swap : {0.0, 0.0028, 0.012}) {
    PacedLoop loop;
    for (int i = 0; i < 600; ++i) loop.Frame(0.0024 + (i % 3) * 0.001, swap);
    for (size_t i = 1; i < loop.shown.size(); ++i)
      ASSERT_NEAR(loop.Interval(i), kSlot, kTolerance) << "frame " << i << ", swap " << swap;
    EXPECT_NEAR(loop.shown.back() - loop.shown.front(), 599 * kSlot, kTolerance);
  }
}

TEST(FramePacer, ALateFrameIsShownAtOnceAndTheNextCatchesUpOnTheGrid) {
  PacedLoop loop;
  loop.Frame(0.002, 0.001);
  const double start = loop.shown[0];
  loop.Frame(0.002, 0.001);
  loop.Frame(0.025, 0.001);  // ends 25 ms after the previous swap: past its deadline, by less than a slot
  EXPECT_GT(loop.Interval(2), kSlot);
  EXPECT_NEAR(loop.shown[2], loop.shown[1] + 0.001 + 0.025, kTolerance) << "shown as soon as it is ready";
  loop.Frame(0.002, 0.001);
  EXPECT_LT(loop.Interval(3), kSlot) << "the next frame takes a shorter wait";
  for (int i = 0; i < 10; ++i) loop.Frame(0.002, 0.001);
  for (size_t i = 3; i < loop.shown.size(); ++i)
    EXPECT_NEAR(loop.shown[i], start + static_cast<double>(i) * kSlot, kTolerance) << "frame " << i;
}

TEST(FramePacer, AStallStartsTheGridAfreshInsteadOfABurst) {
  PacedLoop loop;
  for (int i = 0; i < 5; ++i) loop.Frame(0.002, 0.001);
  loop.Frame(0.5, 0.001);  // a debugger stop: 30 slots late
  const double stall = loop.shown.back();
  for (int i = 0; i < 5; ++i) loop.Frame(0.002, 0.001);
  for (size_t i = 6; i < loop.shown.size(); ++i)
    EXPECT_NEAR(loop.shown[i], stall + static_cast<double>(i - 5) * kSlot, kTolerance)
        << "frame " << i << " after the stall";
}

TEST(FramePacer, JustOverASlotLateIsAStallJustUnderIsCaughtUp) {
  PacedLoop late, stalled;
  for (PacedLoop* loop : {&late, &stalled}) loop->Frame(0.002, 0.0);
  late.Frame(2 * kSlot - 0.001, 0.0);     // due at 1 slot, ready just under a slot after that
  stalled.Frame(2 * kSlot + 0.001, 0.0);  // just over
  late.Frame(0.0, 0.0);
  stalled.Frame(0.0, 0.0);
  EXPECT_NEAR(late.shown[2], late.shown[0] + 2 * kSlot, kTolerance);
  EXPECT_NEAR(stalled.shown[2], stalled.shown[1] + kSlot, kTolerance);
}

TEST(FramePacer, FollowsTheTargetRateAndKeepsNoneAtZero) {
  PacedLoop loop;
  for (int i = 0; i < 4; ++i) loop.Frame(0.002, 0.001, 30);
  for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(loop.Interval(i), 1.0 / 30, kTolerance);
  for (int i = 0; i < 4; ++i) loop.Frame(0.002, 0.001, 0);
  for (size_t i = 4; i < 8; ++i) EXPECT_NEAR(loop.Interval(i), 0.003, kTolerance) << "no wait at all";
  for (int i = 0; i < 4; ++i) loop.Frame(0.002, 0.001, 60);
  EXPECT_NEAR(loop.Interval(8), 0.003, kTolerance) << "the first paced frame again shows at once";
  for (size_t i = 9; i < 12; ++i) EXPECT_NEAR(loop.Interval(i), kSlot, kTolerance);
}

TEST(FramePacer, TheGameSeesRealFrameTimeCappedAfterAStall) {
  PacedLoop loop;
  loop.Frame(0.002, 0.001);
  loop.Frame(0.002, 0.001);
  loop.Frame(3.0, 0.001);
  loop.Frame(0.002, 0.001);
  loop.Frame(0.002, 0.001);
  EXPECT_EQ(loop.realTime[0], 0.0);
  EXPECT_NEAR(loop.realTime[1], 0.003, kTolerance) << "the first frame is shown as soon as it is ready";
  EXPECT_NEAR(loop.realTime[2], kSlot, kTolerance);
  EXPECT_EQ(loop.realTime[3], FramePacer::kLongestFrame);
  EXPECT_NEAR(loop.realTime[4], kSlot, kTolerance) << "and the pace is back";
}

// The page's loop: the browser offers a frame at every beat of a display of `hz`, each a little
// early or late (`wobble` seconds, alternating), and runs those the pacer says are due.
struct OfferedFrames {
  std::vector<double> ran;   // when each frame that was due ran
  std::vector<double> real;  // the real seconds each of them covered
  int offered = 0;
};
OfferedFrames Offer(double hz, double seconds, double wobble = 0.0, int rate = 60) {
  FramePacer pacer;
  OfferedFrames out;
  for (int beat = 0; beat / hz < seconds; ++beat) {
    const double now = 100.0 + beat / hz + (beat % 2 ? wobble : -wobble);
    ++out.offered;
    if (!pacer.Due(now, rate)) continue;
    out.ran.push_back(now);
    out.real.push_back(pacer.BeginFrame(now));
  }
  return out;
}

TEST(FramePacer, AnimationFramesThatComeEarlyAreSkippedSoTheGameKeepsItsRate) {
  struct Case {
    double hz;
    int rate;
    double perSecond;  // frames that run
  };
  for (const Case c : {Case{60, 60, 60}, Case{120, 60, 60}, Case{144, 60, 60}, Case{90, 60, 60},
                       Case{240, 60, 60}, Case{50, 60, 50}, Case{120, 30, 30}, Case{120, 0, 120}}) {
    for (const double wobble : {0.0, 0.0007}) {
      const OfferedFrames frames = Offer(c.hz, 10.0, wobble, c.rate);
      EXPECT_NEAR(static_cast<double>(frames.ran.size()), 10.0 * c.perSecond, 2.0)
          << c.hz << " Hz display, target " << c.rate << ", wobble " << wobble;
    }
  }
}

TEST(FramePacer, On120HzEveryOtherAnimationFrameRunsAndCoversTwoBeats) {
  const OfferedFrames frames = Offer(120, 2.0, 0.0007);
  ASSERT_GT(frames.ran.size(), 100u);
  for (size_t i = 1; i < frames.ran.size(); ++i) {
    ASSERT_NEAR(frames.ran[i] - frames.ran[i - 1], 2.0 / 120, 0.0015) << "frame " << i;
    ASSERT_NEAR(frames.real[i], 2.0 / 120, 0.0015) << "frame " << i;
  }
}

TEST(FramePacer, AfterAHiddenPageTheFirstFrameRunsAtOnceCappedAndThePaceResumes) {
  FramePacer pacer;
  double now = 100.0;
  for (int i = 0; i < 10; ++i, now += kSlot) ASSERT_TRUE(pacer.Due(now, 60));
  pacer.BeginFrame(now - kSlot);
  now += 5.0;  // the page hidden: the browser offers no frames
  ASSERT_TRUE(pacer.Due(now, 60)) << "the first frame back runs at once";
  EXPECT_EQ(pacer.BeginFrame(now), FramePacer::kLongestFrame);
  EXPECT_FALSE(pacer.Due(now + 1.0 / 120, 60)) << "and the grid counts from it";
  EXPECT_TRUE(pacer.Due(now + kSlot, 60));
  EXPECT_NEAR(pacer.BeginFrame(now + kSlot), kSlot, kTolerance);
}

}  // namespace
}  // namespace kb::app
