// The order of one frame, fixed steps from the accumulator, and systems the engine drives.
#include "engine_fixture.h"

using namespace kb;
using kbtest::Recorder;
using Lines = std::vector<std::string>;

namespace {

// Journals what the frame loop asks of it, into the recorder's journal so the order shows.
class JournalSystem : public EngineSystem {
 public:
  explicit JournalSystem(bool* destroyed = nullptr) : _destroyed(destroyed) {}
  ~JournalSystem() override {
    // The flag belongs to the test, which can still read it once the system itself is gone.
    if (_destroyed) *_destroyed = true;
    Recorder::journal().push_back("system.destroyed");
  }
  void PhysicsStep(float step) override {
    // The step is written in whole milliseconds, so 0.01 s reads as 10.
    Recorder::journal().push_back("system.PhysicsStep " + std::to_string(static_cast<int>(step * 1000)));
  }
  void InputSnapshot() override { Recorder::journal().push_back("system.InputSnapshot"); }
  void LateFrame(float) override { Recorder::journal().push_back("system.LateFrame"); }
  void Render() override { Recorder::journal().push_back("system.Render"); }
  void ObjectDestroying(GameObject& o) override {
    Recorder::journal().push_back("system.destroying " + o.name());
  }
  void SceneUnloading() override { Recorder::journal().push_back("system.SceneUnloading"); }

 private:
  bool* _destroyed;
};

class Frames : public kbtest::EngineTest {};

TEST_F(Frames, PhasesComeInTheirOrder) {
  engine->GetOrCreateSystem<JournalSystem>();
  Time::SetFixedDeltaTime(0.01f);
  Recorder& r = Make("R");
  float stepSeen = 0.0f;
  r.onUpdate = [&](Recorder& self) {
    // Each kind of deferred work is queued from Update, so the journal shows where in the frame it
    // is run. A delay of zero still waits until LateUpdate is over.
    MainThread::Post([] { Recorder::journal().push_back("main-thread job"); });
    self.Invoke("call", 0.0f, [] { Recorder::journal().push_back("scheduled call"); });
    self.StartCoroutine([]() -> Routine {
      co_await Seconds{0.0f};
      Recorder::journal().push_back("routine");
    }());
    // Created and condemned in the same Update; it goes after Render, as the last entry of the
    // frame.
    Object::Destroy(GameObject::Create("Doomed"));
  };
  Recorder& fixed = Make("F");
  // Read inside Update, after the fixed steps of the same frame, to show that the frame's own
  // delta is back by then.
  fixed.onUpdate = [&](Recorder&) { stepSeen = Time::deltaTime(); };
  Step(1);  // Start phase; nothing due in the fixed steps yet
  Take();
  Step(1, 0.025f);
  // The first frame's 16.7 ms pay for one 10 ms step and leave 6.7 ms. With 25 ms more there are
  // 31.7 ms, enough for three steps, and they run before the input snapshot and Update.
  EXPECT_EQ(Take(), (Lines{"system.PhysicsStep 10", "system.PhysicsStep 10", "system.PhysicsStep 10",
                           "system.InputSnapshot", "R.Update", "F.Update", "R.LateUpdate", "F.LateUpdate",
                           "main-thread job", "scheduled call", "routine", "system.LateFrame",
                           "system.Render", "system.destroying Doomed"}));
  EXPECT_EQ(r.fixedUpdates, 3) << "0.0167 + 0.025 s hold four 10 ms steps; the first came before Start";
  EXPECT_FLOAT_EQ(stepSeen, 0.025f);
}

TEST_F(Frames, InsideAFixedStepTheDeltaIsTheStep) {
  struct Probe : EngineSystem {
    void PhysicsStep(float) override { seen = Time::deltaTime(); }
    float seen = 0;
  } probe;
  // The engine is given the address of a local, so the probe must be removed before it goes out of
  // scope; the engine lives on until TearDown.
  engine->AddSystem(&probe);
  Time::SetFixedDeltaTime(0.005f);
  Step(1);
  EXPECT_FLOAT_EQ(probe.seen, 0.005f);
  // Outside the fixed steps the delta is that of the frame again.
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
  engine->RemoveSystem(&probe);
}

TEST_F(Frames, TimeScaleScalesGameTimeAndTheFixedSteps) {
  Recorder& r = Make("R");
  Step(1);
  int before = r.fixedUpdates;
  Time::SetTimeScale(0.0f);
  Step(60);
  EXPECT_EQ(r.fixedUpdates, before);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
  Time::SetTimeScale(0.5f);
  float t0 = Time::time();
  Step(60);
  // 60 frames of 1/60 s at half speed make 0.5 s of game time.
  EXPECT_NEAR(Time::time() - t0, 0.5f, 1e-4f);
  // 0.5 s / 0.02 s = 25 steps; the tolerance of one allows for what the accumulator already held
  // and for rounding.
  EXPECT_NEAR(r.fixedUpdates - before, 25, 1);  // half a second of 20 ms steps
  // Real time ignores the scale: 1 + 60 + 60 = 121 frames, the stopped ones included.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 121.0f / 60.0f, 1e-4f);
}

TEST_F(Frames, OwnedSystemsGoAfterEveryObjectAndHearTheirDestruction) {
  bool destroyed = false;
  // The argument is passed on to the constructor when the system is created.
  engine->GetOrCreateSystem<JournalSystem>(&destroyed);
  // A second request returns the system that already exists instead of making another.
  EXPECT_EQ(&engine->GetOrCreateSystem<JournalSystem>(), engine->FindSystem<JournalSystem>());
  Make("R");
  Take();
  engine->Shutdown();
  EXPECT_TRUE(destroyed);
  // The object runs through its hooks and is announced to the system before the system is
  // destroyed, so an owned system can still react to the last objects.
  EXPECT_EQ(Take(),
            (Lines{"R.Quit", "R.OnDisable", "R.OnDestroy", "system.destroying R", "system.destroyed"}));
  EXPECT_EQ(engine->FindSystem<JournalSystem>(), nullptr);
}

}  // namespace
