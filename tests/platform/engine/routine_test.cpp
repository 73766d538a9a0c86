// Routines: waits in frames, game and real time, nesting, and their end with the owner.
#include <ostream>
#include <thread>

#include "engine_fixture.h"

using namespace kb;
using kbtest::Recorder;

namespace {

// Runs coroutine routines on a Recorder that owns them, and checks when each one resumes and when
// its coroutine frame is destroyed. The routines write to a log or counter passed in by reference,
// and Alive locals inside them show how many frames still exist. Tests step sixty frames to the
// second, so a wait in seconds becomes a number of frames. RoutineEnds runs one test body over a
// table of ways in which an owner can go or be switched off.
class Routines : public kbtest::EngineTest {};

// Counts live routine frames: a stopped routine must have destroyed its locals.
struct Alive {
  // One counter for the whole process: a routine that outlived its test would upset the counts of
  // the tests after it.
  static int& count() {
    static int n = 0;
    return n;
  }
  Alive() { ++count(); }
  ~Alive() { --count(); }
  // An implicit copy would not count itself up, yet its destructor would count down.
  Alive(const Alive&) = delete;
  Alive& operator=(const Alive&) = delete;
};

// The coroutine frame keeps only the reference, so the caller's log must live as long as the
// routine.
Routine Steps(std::vector<std::string>& log) {
  Alive alive;
  log.push_back("start");
  co_await NextFrame{};
  log.push_back("frame");
  co_await Seconds{0.5f};
  log.push_back("seconds");
}

TEST_F(Routines, RunToTheFirstWaitAtOnceThenResumeInLaterFrames) {
  Recorder& r = Make("R");
  std::vector<std::string> log;
  r.StartCoroutine(Steps(log));
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  Step();
  EXPECT_EQ(log.size(), 2u);
  // The half second starts at the resume in the first frame. 28 more frames make about 0.467 s,
  // still short; three more reach about 0.517 s, past the due time.
  Step(28);
  EXPECT_EQ(log.size(), 2u);
  Step(3);
  EXPECT_EQ(log.back(), "seconds");
  EXPECT_EQ(Alive::count(), 0);
}

Routine RealTicks(int& n) {
  for (;;) {
    co_await RealSeconds{0.1f};
    ++n;
  }
}

Routine GameTicks(int& n) {
  for (;;) {
    co_await Seconds{0.1f};
    ++n;
  }
}

TEST_F(Routines, RealSecondsGoOnAtTimeScaleZeroGameSecondsDoNot) {
  Recorder& r = Make("R");
  int game = 0, real = 0;
  r.StartCoroutine(RealTicks(real));
  r.StartCoroutine(GameTicks(game));
  Time::SetTimeScale(0.0f);
  Step(60);
  // Sixty frames are one real second, so ten waits of 0.1 s fit at most; nine is accepted because
  // a wait can only end on a whole frame.
  EXPECT_GE(real, 9);
  EXPECT_LE(real, 10);
  EXPECT_EQ(game, 0);
  Time::SetTimeScale(1.0f);
  Step(60);
  EXPECT_GE(game, 9);
}

Routine Inner(std::vector<std::string>& log) {
  Alive alive;
  log.push_back("inner start");
  co_await NextFrame{};
  log.push_back("inner end");
}

Routine Outer(std::vector<std::string>& log) {
  Alive alive;
  log.push_back("outer start");
  // Awaiting a routine starts it within the same call, so "inner start" is logged before
  // StartCoroutine returns.
  co_await Inner(log);
  log.push_back("outer after inner");
  co_await Inner(log);
  co_await NextFrame{};
  log.push_back("outer end");
}

TEST_F(Routines, ANestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
  Recorder& r = Make("R");
  std::vector<std::string> log;
  r.StartCoroutine(Outer(log));
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
  Step();
  // No frame is lost on the way back: in one step the inner routine ends, the outer goes on and
  // the second inner runs to its first wait.
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner",
                                           "inner start"}));
  // The first of these frames ends the second inner routine and brings the outer to its own
  // NextFrame; the second frame resumes it from there.
  Step(2);
  EXPECT_EQ(log.back(), "outer end");
  EXPECT_EQ(Alive::count(), 0);
}

Routine Endless() {
  Alive alive;
  for (;;) co_await NextFrame{};
}

Routine NestedEndless() {
  Alive alive;
  co_await Endless();
}

// How the owner goes, and whether its routines go with it.
struct Ending {
  const char* name;
  std::function<void(Recorder&)> act;
  // True if no routine may be left two frames after act, false if they must all still be running.
  bool stops;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const Ending& c, std::ostream* os) {
  *os << c.name;
}

class RoutineEnds : public kbtest::EngineTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RoutineEnds, WithTheirObject) {
  Recorder& r = Make("R");
  r.StartCoroutine(Endless());
  r.StartCoroutine(NestedEndless());
  Step(2);
  // One from Endless, and two from NestedEndless: its own and that of the Endless it awaits.
  EXPECT_EQ(Alive::count(), 3);
  GetParam().act(r);
  Step(2);
  EXPECT_EQ(Alive::count(), GetParam().stops ? 0 : 3);
  // Only a case that leaves the routines running may touch r here; in others the component has
  // been destroyed and the reference is dead.
  if (!GetParam().stops) r.StopAllCoroutines();
  EXPECT_EQ(Alive::count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineEnds,
    ::testing::Values(Ending{"Destroyed", [](Recorder& r) { Object::Destroy(r.gameObject()); }, true},
                      Ending{"ComponentDestroyed", [](Recorder& r) { Object::DestroyImmediate(r); }, true},
                      Ending{"Deactivated", [](Recorder& r) { r.gameObject().SetActive(false); }, true},
                      Ending{"ParentDeactivated",
                             [](Recorder& r) {
                               // The Recorder's own object is never switched off in this case: it
                               // becomes inactive only through its new parent.
                               GameObject& p = GameObject::Create("P");
                               r.transform().SetParent(&p.transform());
                               p.SetActive(false);
                             },
                             true},
                      Ending{"Disabled", [](Recorder& r) { r.SetEnabled(false); }, false}),
    [](const ::testing::TestParamInfo<Ending>& p) { return std::string(p.param.name); });

TEST_F(Routines, StopByIdAndNoStartOnAnInactiveObject) {
  Recorder& r = Make("R");
  RoutineId a = r.StartCoroutine(Endless());
  r.StartCoroutine(Endless());
  r.StopCoroutine(a);
  EXPECT_EQ(Alive::count(), 1);
  r.StopAllCoroutines();
  r.gameObject().SetActive(false);
  // The id 0 means that nothing was started. The Endless() passed in must not linger either, which
  // the count of zero checks.
  EXPECT_EQ(r.StartCoroutine(Endless()), 0u);
  EXPECT_EQ(Alive::count(), 0);
  EXPECT_EQ(Logged(LogLevel::Error).size(), 1u);
}

TEST_F(Routines, ARoutineMayStopItselfAndDestroyItsOwner) {
  Recorder& r = Make("R");
  // The owner comes in as a parameter, which is kept in the coroutine frame. A capture would live
  // in the lambda object, a temporary gone before the routine resumes.
  r.StartCoroutine([](Recorder& self) -> Routine {
    Alive alive;
    co_await NextFrame{};
    // The routine is running while it is stopped, so the body still gets to the Destroy call; it
    // must not be resumed from the wait after that.
    self.StopAllCoroutines();
    Object::Destroy(self.gameObject());
    co_await NextFrame{};
    ADD_FAILURE() << "resumed after being stopped";
  }(r));
  Step(3);
  EXPECT_EQ(Alive::count(), 0);
}

TEST_F(Routines, AnExceptionEndsTheRoutineWithAnEngineError) {
  Recorder& r = Make("R");
  r.StartCoroutine([]() -> Routine {
    Alive alive;
    co_await Endless();
  }());
  r.StartCoroutine([]() -> Routine {
    // The wait makes the exception leave the routine during a later step, not inside
    // StartCoroutine.
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }());
  Step(2);
  EXPECT_EQ(Logged(LogLevel::Error), (std::vector<std::string>{"a routine ended with an exception: boom"}));
  // Two are left because the first lambda and the Endless it awaits each hold an Alive.
  EXPECT_EQ(Alive::count(), 2) << "the other routine goes on";
}

}  // namespace
