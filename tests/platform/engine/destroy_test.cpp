// Destroying objects: at the end of the frame, after a delay, at once; handles afterwards.
#include <stdexcept>

#include "engine_fixture.h"

using namespace kb;
using kbtest::Recorder;
using Lines = std::vector<std::string>;

namespace {

class Destroying : public kbtest::EngineTest {};

TEST_F(Destroying, DeferredUntilTheEndOfTheFrameWithTheWholeSubtree) {
  Recorder& killer = Make("Killer");
  Recorder& victim = Make("Victim");
  Recorder& child = Make("Child", &victim.transform());
  // The handles are taken while the objects live, since the plain references must not be used once
  // the frame has destroyed them.
  Ref<GameObject> victimRef = victim.gameObject();
  Ref<Recorder> childRef = child;
  bool sawVictimAliveAfterDestroy = false;
  killer.onUpdate = [&](Recorder&) {
    // Killer was made first and updates first, so the request comes while Victim and Child still
    // have their Update and LateUpdate ahead of them in this frame.
    Object::Destroy(victim.gameObject());
    sawVictimAliveAfterDestroy = victimRef.IsValid() && victimRef->destroyPending();
  };
  Take();
  Step();
  EXPECT_TRUE(sawVictimAliveAfterDestroy);
  // The doomed objects finish the frame's hooks. Then OnDisable runs through the whole subtree,
  // parent first, before the first OnDestroy.
  EXPECT_EQ(Take(), (Lines{"Killer.Start", "Victim.Start", "Child.Start", "Killer.Update", "Victim.Update",
                           "Child.Update", "Killer.LateUpdate", "Victim.LateUpdate", "Child.LateUpdate",
                           "Victim.OnDisable", "Child.OnDisable", "Victim.OnDestroy", "Child.OnDestroy"}));
  EXPECT_TRUE(victimRef.IsDestroyed());
  EXPECT_FALSE(victimRef.IsMissing());
  EXPECT_TRUE(childRef.IsDestroyed());
  EXPECT_EQ(childRef.Get(), nullptr);
  // Killer is the one root left.
  EXPECT_EQ(engine->activeScene().rootObjects().size(), 1u);
}

TEST_F(Destroying, WithADelayInGameTimeThatStopsAtTimeScaleZero) {
  Recorder& r = Make("R");
  Ref<Recorder> ref = r;
  Object::Destroy(r.gameObject(), 0.5f);
  Time::SetTimeScale(0.0f);
  Step(120);
  EXPECT_TRUE(ref.IsValid()) << "no game time passed";
  Time::SetTimeScale(1.0f);
  // 29 frames of 1/60 s make 0.483 s, just short of the delay, and two more make 0.517 s. The test
  // steps over frame 30, where rounding would decide whether 0.5 s has been reached.
  Step(29);
  EXPECT_TRUE(ref.IsValid());
  Step(2);
  EXPECT_TRUE(ref.IsDestroyed());
}

TEST_F(Destroying, ImmediatelyDuringAWalkSkipsTheRestOfTheVictimsHooks) {
  Recorder& first = Make("First");
  Recorder& second = Make("Second");
  Ref<Recorder> secondRef = second;
  // This frame uses up the Start hooks, so the journal of the next one holds just what the edits
  // during the walk cause.
  Step();
  first.onUpdate = [&](Recorder&) {
    if (secondRef) Object::DestroyImmediate(secondRef->gameObject());
    Make("Newcomer");  // added mid-walk: first runs in the next frame
  };
  Take();
  Step();
  // Second loses both its Update and its LateUpdate. Newcomer wakes inside the hook but gets no
  // Start, Update or LateUpdate in this frame.
  EXPECT_EQ(Take(), (Lines{"First.Update", "Second.OnDisable", "Second.OnDestroy", "Newcomer.Awake",
                           "Newcomer.OnEnable", "First.LateUpdate"}));
  EXPECT_TRUE(secondRef.IsDestroyed());
}

TEST_F(Destroying, AComponentAloneLeavesItsObject) {
  Recorder& r = Make("R");
  GameObject& object = r.gameObject();
  Ref<Recorder> ref = r;
  Object::Destroy(r);
  EXPECT_EQ(object.GetComponent<Recorder>(), &r) << "still there until the end of the frame";
  Step();
  EXPECT_TRUE(ref.IsDestroyed());
  EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
  // The component that remains is the Transform.
  EXPECT_EQ(object.components().size(), 1u);

  // A Transform can't be destroyed on its own: the request is refused with a logged error that
  // names the object.
  Object::Destroy(object.transform());
  EXPECT_EQ(Logged(LogLevel::Error), (Lines{"Destroy: the Transform of 'R' goes only with its GameObject"}));
}

TEST_F(Destroying, OnDestroyHooksThatDestroyMoreAreSafe) {
  Recorder& a = Make("A");
  Recorder& b = Make("B");
  Ref<Recorder> bRef = b;
  // Runs while the end-of-frame destruction is under way. It destroys another object at once and
  // also queues a new one, which has to go in that same pass.
  a.onDestroy = [&](Recorder&) {
    if (bRef) Object::DestroyImmediate(bRef->gameObject());
    Object::Destroy(GameObject::Create("Spawned"));
  };
  // B asks for its own destruction while it is already being destroyed, which must not start the
  // destruction over again.
  b.onDestroy = [&](Recorder& self) { Object::DestroyImmediate(self.gameObject()); };
  Object::Destroy(a.gameObject());
  Step();
  EXPECT_TRUE(bRef.IsDestroyed());
  EXPECT_TRUE(engine->activeScene().rootObjects().empty())
      << "what the hooks asked to go went in the same frame";
}

TEST_F(Destroying, HandlesTellMissingFromDestroyedAndDereferencingADeadOneIsAProgrammerError) {
  // A handle that was never set is missing; one whose object has gone is destroyed. The two states
  // exclude each other.
  Ref<GameObject> never;
  EXPECT_TRUE(never.IsMissing());
  EXPECT_FALSE(never.IsDestroyed());
  Ref<GameObject> gone = GameObject::Create("Gone");
  Object::DestroyImmediate(gone.Get());
  EXPECT_TRUE(gone.IsDestroyed());
  EXPECT_FALSE(static_cast<bool>(gone));

  // The hook throws so that the failed dereference can be caught here as an exception. The
  // previous hook is put back below, or later tests would inherit this one.
  FailHook previous = SetFailHook([](std::string_view m) { throw std::logic_error(std::string(m)); });
  EXPECT_THROW((void)gone->name(), std::logic_error);
  SetFailHook(previous);
}

TEST_F(Destroying, InstanceIdsAreNeverReused) {
  uint64_t first = GameObject::Create("A").instanceId();
  Object::DestroyImmediate(engine->activeScene().rootObjects()[0]);
  uint64_t second = GameObject::Create("B").instanceId();
  // Greater, not just different: ids keep rising even though A had gone before B was made.
  EXPECT_GT(second, first);
}

}  // namespace
