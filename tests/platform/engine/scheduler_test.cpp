// Calls scheduled by name or with a function, in game time.
#include <memory>
#include <stdexcept>

#include "engine_fixture.h"

using namespace kb;
using kbtest::Recorder;
using Lines = std::vector<std::string>;

namespace {

// Plans calls on components with Invoke and InvokeRepeating, by operation name or with a function,
// and counts how often they run over a number of frames. Sixty frames make a second of game time
// at scale one, and where rounding may move a call by a frame the tests accept a range. Thrower
// supplies operations that throw, one an int and one a standard exception, to show that other due
// calls still run.
class Thrower : public Component {
  KB_COMPONENT(Thrower)

 public:
  void Odd() { throw 42; }
  void Plain() { throw std::runtime_error("jammed"); }
};

KB_REGISTER(Thrower, s) {
  s.Operation("Odd", &Thrower::Odd);
  s.Operation("Plain", &Thrower::Plain);
}

class Scheduling : public kbtest::EngineTest {
 protected:
  int Count(const Lines& lines, const std::string& what) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), what));
  }
};

TEST_F(Scheduling, ByOperationNameOnceAndRepeating) {
  Recorder& r = Make("R");
  r.Invoke("Ping", 0.5f);
  EXPECT_TRUE(r.IsInvoking("Ping"));
  // 29 frames are about 0.483 s, just short of the half second; two more make about 0.517 s.
  Step(29);
  EXPECT_EQ(Count(Take(), "R.Ping"), 0);
  Step(2);
  EXPECT_EQ(Count(Take(), "R.Ping"), 1);
  EXPECT_FALSE(r.IsInvoking());

  r.InvokeRepeating("Ping", 0.0f, 0.25f);
  Step(60);  // calls at 0, 0.25, 0.5, 0.75 and (rounding allowing) 1.0
  int calls = Count(Take(), "R.Ping");
  EXPECT_GE(calls, 4);
  EXPECT_LE(calls, 5);
  r.CancelInvoke("Ping");
  Step(60);
  EXPECT_EQ(Count(Take(), "R.Ping"), 0);
}

TEST_F(Scheduling, AnOperationThatDoesNotExistIsAnEngineErrorAndNothingIsPlanned) {
  Recorder& r = Make("R");
  r.Invoke("Pong", 0.1f);
  // The name is looked up when the call is planned, so a wrong one fails here and not 0.1 s later.
  EXPECT_FALSE(r.IsInvoking());
  EXPECT_EQ(Logged(LogLevel::Error), (Lines{"Invoke: Recorder has no operation \"Pong\""}));
  EXPECT_FALSE(r.SendMessage("Pong"));
  EXPECT_TRUE(r.SendMessage("Ping"));
}

TEST_F(Scheduling, GameTimeStopsAtTimeScaleZeroAndSlowsWithIt) {
  Recorder& r = Make("R");
  int calls = 0;
  r.InvokeRepeating("tick", 0.1f, 0.1f, [&] { ++calls; });
  Time::SetTimeScale(0.0f);
  Step(120);
  EXPECT_EQ(calls, 0);
  Time::SetTimeScale(0.5f);
  Step(60);  // half a game second
  // Five intervals of 0.1 s fit into the half game second; rounding may push the last one out.
  // Time spent at scale zero counts for nothing.
  EXPECT_GE(calls, 4);
  EXPECT_LE(calls, 5);
}

TEST_F(Scheduling, CancelByNameLeavesOthersAndCancelAllClearsThem) {
  Recorder& r = Make("R");
  int a = 0, b = 0;
  r.InvokeRepeating("a", 0.0f, 0.1f, [&] { ++a; });
  r.InvokeRepeating("b", 0.0f, 0.1f, [&] { ++b; });
  // Both first calls are due at once, so the cancel has to come before any step for a to stay at
  // zero.
  r.CancelInvoke("a");
  EXPECT_FALSE(r.IsInvoking("a"));
  EXPECT_TRUE(r.IsInvoking("b"));
  Step(12);
  EXPECT_EQ(a, 0);
  EXPECT_GT(b, 0);
  r.CancelInvoke();
  EXPECT_FALSE(r.IsInvoking());
}

TEST_F(Scheduling, CallsOutliveDisablingButNotDestruction) {
  Recorder& r = Make("R");
  Ref<Recorder> ref = r;
  int calls = 0;
  r.InvokeRepeating("tick", 0.0f, 0.05f, [&] { ++calls; });
  r.SetEnabled(false);
  r.gameObject().SetActive(false);
  Step(6);
  // This differs from routines, which end when their object is deactivated.
  EXPECT_GT(calls, 0) << "a disabled component's calls go on";
  Object::Destroy(r.gameObject());
  Step();
  // Read after the step that carries out the destruction, so a call made during that frame is not
  // held against the test.
  int before = calls;
  Step(30);
  EXPECT_TRUE(ref.IsDestroyed());
  EXPECT_EQ(calls, before);
}

TEST_F(Scheduling, ACallMayPlanAndCancelCallsWhileTheyRun) {
  Recorder& r = Make("R");
  int inner = 0;
  r.Invoke("outer", 0.0f, [&] {
    // Cancels the very call that is running; its function must stay whole until it returns, as the
    // next line still uses its captures.
    r.CancelInvoke("outer");
    r.Invoke("inner", 0.0f, [&] { ++inner; });
  });
  Step();
  EXPECT_EQ(inner, 0) << "planned during the walk: runs in the next one";
  Step();
  EXPECT_EQ(inner, 1);
}

TEST_F(Scheduling, AnOperationThatThrowsAnythingIsAnEngineErrorAndTheFrameGoesOn) {
  Thrower& t = GameObject::Create("T").AddComponent<Thrower>();
  Recorder& r = Make("R");
  t.Invoke("Odd", 0.0f);
  t.InvokeRepeating("Plain", 0.0f, 0.5f);
  // Planned after the two that throw: it would be lost if an exception ended the walk over the due
  // calls.
  r.Invoke("Ping", 0.0f);
  Step();
  EXPECT_EQ(Count(Take(), "R.Ping"), 1);
  EXPECT_EQ(Logged(LogLevel::Error), (Lines{"Thrower.Odd: unknown exception", "Thrower.Plain: jammed"}));
  EXPECT_TRUE(t.IsInvoking("Plain")) << "a repeating call that threw stays planned";
  // False is returned for an operation that throws as well as for one that does not exist.
  EXPECT_FALSE(t.SendMessage("Odd"));
}

// Finished calls are kept and reused: a reused one carries nothing of the call before it.
TEST_F(Scheduling, AFinishedCallLetsGoOfItsWorkAndANewCallStartsClean) {
  Recorder& r = Make("R");
  auto held = std::make_shared<int>(0);
  r.Invoke("first", 0.0f, [held] { ++*held; });
  Step();
  EXPECT_EQ(*held, 1);
  // While the call is planned its function holds a second reference; only the test's own may be
  // left once it has run.
  EXPECT_EQ(held.use_count(), 1) << "the finished call still holds what it captured";
  int second = 0;
  r.Invoke("second", 0.1f, [&] { ++second; });
  EXPECT_FALSE(r.IsInvoking("first"));
  EXPECT_TRUE(r.IsInvoking("second"));
  Step(3);
  // Three frames are 0.05 s, half of the delay. With the first call's due time of zero it would
  // have run already.
  EXPECT_EQ(second, 0) << "the reused call kept the old due time";
  Step(10);
  EXPECT_EQ(second, 1);
  // The first function must not run again when its place is reused.
  EXPECT_EQ(*held, 1);
  EXPECT_FALSE(r.IsInvoking());
}

}  // namespace
