// Background tasks: work on a worker thread, completion on the main thread.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine_fixture.h"
#include "platform/tasks/task_runtime.h"

using namespace kb;
using kbtest::Recorder;

namespace {

class Tasking : public kbtest::EngineTest {
 protected:
  // Frames until done() holds; false after about ten seconds of wall time (a loaded CI machine).
  bool StepUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 10000 && !done(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
};

Routine AwaitWork(std::thread::id& workedOn, std::thread::id& resumedOn, int& result) {
  result = co_await Tasks::Run([&workedOn] {
    workedOn = std::this_thread::get_id();
    return 42;
  });
  resumedOn = std::this_thread::get_id();
}

TEST_F(Tasking, WorkRunsOnAWorkerAndTheRoutineResumesOnTheMainThread) {
  Recorder& r = Make("R");
  std::thread::id workedOn, resumedOn;
  int result = 0;
  r.StartCoroutine(AwaitWork(workedOn, resumedOn, result));
  ASSERT_TRUE(StepUntil([&] { return result != 0; }));
  EXPECT_EQ(result, 42);
  EXPECT_NE(workedOn, std::this_thread::get_id());
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(Tasking, ContinuationsRunOnTheMainThreadUnlessCancelled) {
  CancellationSource cancel;
  bool onMain = false, cancelledRan = false;
  std::atomic<int> done{0};
  auto kept = Tasks::Run([&] { ++done; });
  kept.OnComplete([&](const bool&) { onMain = MainThread::IsMainThread(); });
  auto dropped = Tasks::Run([&] { ++done; }, cancel.Token());
  dropped.OnComplete([&](const bool&) { cancelledRan = true; });
  cancel.Cancel();
  ASSERT_TRUE(StepUntil([&] { return kept.IsCompleted() && done == 2; }));
  Step();
  EXPECT_TRUE(onMain);
  EXPECT_FALSE(cancelledRan);
  EXPECT_FALSE(dropped.IsCompleted());
}

TEST_F(Tasking, AFailingMainThreadJobIsAnEngineErrorAndTheOthersStillRun) {
  int ran = 0;
  MainThread::Post([] { throw std::runtime_error("no disk"); });
  MainThread::Post([] { throw 7; });
  MainThread::Post([&ran] { ++ran; });
  Step();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(Logged(LogLevel::Error),
            (std::vector<std::string>{"main-thread job failed: no disk", "main-thread job failed"}));
}

TEST_F(Tasking, DelayFollowsTheEngineRealClock) {
  auto delay = Tasks::Delay(0.5f);
  Time::SetTimeScale(0.0f);
  Step(29);
  EXPECT_FALSE(delay.IsCompleted());
  Step(2);
  EXPECT_TRUE(delay.IsCompleted());
}

// What a queue or timer carries for a held call may be copied; it runs the call once, never the
// call that reuses its slot later, and nothing once the engine has gone.
TEST_F(Tasking, AHeldCallRunsOnceAndNeverAsTheNextCallOfItsSlot) {
  auto counting = [](int& count) { return HeldCall([&count] { ++count; }); };  // one type: one pool
  int first = 0, second = 0, third = 0;
  std::function<void()> call = counting(first);
  std::function<void()> copy = call;
  call();
  copy();
  EXPECT_EQ(first, 1);
  std::function<void()> next = counting(second);  // takes the slot the first one freed
  copy();
  EXPECT_EQ(second, 0) << "a copy of the first call ran the second";
  next();
  EXPECT_EQ(second, 1);
  std::function<void()> dropped = counting(third);
  engine.reset();
  engine = std::make_unique<Engine>(EngineOptions{});
  dropped();
  EXPECT_EQ(third, 0) << "held across the end of the engine";
}

// A renewed source is free for new work; the tokens handed out before stay cancelled, so the
// work they guard is still dropped.
TEST_F(Tasking, ARenewedCancellationLeavesTheTokensHandedOutBeforeCancelled) {
  CancellationSource source;
  const CancellationToken before = source.Token();
  source.Cancel();
  source.Renew();
  EXPECT_TRUE(before.IsCancelled());
  EXPECT_FALSE(source.Token().IsCancelled());
  source.Cancel();
  EXPECT_TRUE(source.Token().IsCancelled());
}

TEST_F(Tasking, ACompletionAfterItsRoutineHasGoneTouchesNothing) {
  Recorder& r = Make("R");
  std::atomic<bool> release{false};
  bool resumed = false;
  r.StartCoroutine([](std::atomic<bool>& go, bool& flag) -> Routine {
    co_await Tasks::Run([&go] {
      while (!go) std::this_thread::yield();
      return 1;
    });
    flag = true;
  }(release, resumed));
  Object::DestroyImmediate(r.gameObject());
  release = true;
  Step(5);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Step(5);
  EXPECT_FALSE(resumed);
}

TEST_F(Tasking, WorkFinishingAsTheEngineGoesIsDropped) {
  Recorder& r = Make("R");
  bool resumed = false, continued = false;
  r.StartCoroutine([](bool& flag) -> Routine {
    co_await Tasks::Run([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      return 1;
    });
    flag = true;
  }(resumed));
  Tasks::Run([] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }).OnComplete([&](const bool&) {
    continued = true;
  });
  engine.reset();  // joins the workers; their completions are dropped with the queue
  engine = std::make_unique<Engine>(EngineOptions{});
  Step(3);
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(continued);
}

// The pool is being stopped while a job still runs and starts more work: the new work is
// dropped, and the pool must not be left holding threads that have already gone home.
TEST_F(Tasking, WorkStartedWhileTheEngineShutsDownLeavesTheWorkersUsableForTheNextEngine) {
  std::atomic<bool> running{false}, stopSeen{false};
  Tasks::Run([&] {
    running = true;
    stopSeen = !detail::SleepUnlessStopping(10.0f);  // returns early once the stop has begun
    Tasks::Run([] {});
  });
  while (!running) std::this_thread::yield();
  engine.reset();
  EXPECT_TRUE(stopSeen);
  engine = std::make_unique<Engine>(EngineOptions{});
  auto later = Tasks::Run([] { return 5; });
  ASSERT_TRUE(StepUntil([&] { return later.IsCompleted(); }));
}

}  // namespace
