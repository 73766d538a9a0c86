// Order and presence of component hooks.
#include <ostream>
#include <stdexcept>

#include "engine_fixture.h"

using namespace kb;
using kbtest::Recorder;
using Lines = std::vector<std::string>;

namespace {

class Lifecycle : public kbtest::EngineTest {};

TEST_F(Lifecycle, SubtreesBuiltSilentlyAwakeAllBeforeAnyStart) {
  // Objects and components built silently run no hooks until AwakenSubtrees is called, so a whole
  // tree can be put together first.
  GameObject& a = internal::CreateObjectSilently(engine->activeScene(), "A");
  GameObject& b = internal::CreateObjectSilently(engine->activeScene(), "B");
  b.transform().SetParent(&a.transform());
  internal::AddComponentSilently(a, Recorder::StaticType());
  internal::AddComponentSilently(b, Recorder::StaticType());
  GameObject& c = internal::CreateObjectSilently(engine->activeScene(), "C");
  internal::AddComponentSilently(c, Recorder::StaticType());
  Step(0);
  EXPECT_TRUE(Take().empty()) << "nothing runs before the subtrees are awoken";

  // B isn't listed because it is reached through its parent A. Awake runs over both subtrees
  // before the first OnEnable, so an OnEnable can count on its neighbours being awake.
  internal::AwakenSubtrees({&a, &c});
  EXPECT_EQ(Take(), (Lines{"A.Awake", "B.Awake", "C.Awake", "A.OnEnable", "B.OnEnable", "C.OnEnable"}));
  Step();
  EXPECT_EQ(Take(), (Lines{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update",
                           "A.LateUpdate", "B.LateUpdate", "C.LateUpdate"}));
}

TEST_F(Lifecycle, AddedAtRunTimeAwakesAtOnceAndStartsInTheNextStartPhase) {
  Recorder& r = Make("R");
  EXPECT_EQ(Take(), (Lines{"R.Awake", "R.OnEnable"}));
  EXPECT_EQ(r.fixedUpdates, 0);
  Step();
  EXPECT_EQ(Take(), (Lines{"R.Start", "R.Update", "R.LateUpdate"}));
  Step();
  EXPECT_EQ(Take(), (Lines{"R.Update", "R.LateUpdate"}));
  EXPECT_EQ(r.updates, 2);
  EXPECT_EQ(r.fixedUpdates, 1) << "two 60 Hz frames hold one 50 Hz step, in the second frame (after Start)";
}

TEST_F(Lifecycle, CreatedDuringUpdateStartsOnTheNextFrameBeforeItsFirstUpdate) {
  Recorder& maker = Make("Maker");
  maker.onUpdate = [this](Recorder& self) {
    // Limited to the first Update, so that exactly one object is made.
    if (self.updates == 1) Make("Late");
  };
  Take();
  Step();
  // Late wakes inside Maker's Update but gets no LateUpdate in this frame, because it hasn't
  // started yet.
  EXPECT_EQ(Take(),
            (Lines{"Maker.Start", "Maker.Update", "Late.Awake", "Late.OnEnable", "Maker.LateUpdate"}));
  Step();
  // The Start phase comes before the Update walk, so Late starts even before the older Maker
  // updates.
  EXPECT_EQ(Take(),
            (Lines{"Late.Start", "Maker.Update", "Late.Update", "Maker.LateUpdate", "Late.LateUpdate"}));
}

// Which hooks a component gets while it cannot run, and what it gets once it can.
struct Dormant {
  const char* name;
  // Which of the three switches is off: the component's own, its object's or the parent object's.
  bool disabled, inactive, parentInactive;
  // The first list covers creation and three frames with the switch off, the second the moment
  // everything is switched on and the one frame after it.
  Lines whileDormant, onceAllowed;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name when a
// test fails.
void PrintTo(const Dormant& c, std::ostream* os) {
  *os << c.name;
}

class DormantHooks : public kbtest::EngineTest, public ::testing::WithParamInterface<Dormant> {};

TEST_P(DormantHooks, NoHooksUntilActiveAndEnabled) {
  const Dormant& d = GetParam();
  GameObject& parent = GameObject::Create("P");
  GameObject& object = GameObject::Create("R");
  object.transform().SetParent(&parent.transform());
  // Done before the component is added, so in this case it doesn't even get Awake.
  if (d.inactive) object.SetActive(false);
  Recorder* r = nullptr;
  if (d.disabled) {
    // Disabled before it wakes, as a scene file would have it.
    r = static_cast<Recorder*>(&internal::AddComponentSilently(object, Recorder::StaticType()));
    // Disabled between the silent add and the waking, so Awake runs without an OnEnable.
    r->SetEnabled(false);
    // Called on the parent; the object is woken as part of its subtree.
    internal::AwakenSubtrees({&parent});
  } else {
    r = &object.AddComponent<Recorder>();
  }
  // Done after the component has woken, which is why this case has already heard OnEnable and then
  // hears OnDisable.
  if (d.parentInactive) parent.SetActive(false);
  Step(3);
  EXPECT_EQ(Take(), d.whileDormant);
  EXPECT_EQ(r->fixedUpdates, 0);

  // The three switches are set whatever the case. Those that were on already add nothing: each
  // case expects a single OnEnable.
  r->SetEnabled(true);
  object.SetActive(true);
  parent.SetActive(true);
  Step();
  EXPECT_EQ(Take(), d.onceAllowed);
}

// A disabled component on an active object still gets Awake, while an inactive object holds back
// even that. Awake isn't repeated later in the cases that have already had it, and Start waits
// until the component can run.
INSTANTIATE_TEST_SUITE_P(
    Cases, DormantHooks,
    ::testing::Values(Dormant{"Disabled",
                              true,
                              false,
                              false,
                              {"R.Awake"},
                              {"R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}},
                      Dormant{"Inactive",
                              false,
                              true,
                              false,
                              {},
                              {"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}},
                      Dormant{"ParentInactive",
                              false,
                              false,
                              true,
                              {"R.Awake", "R.OnEnable", "R.OnDisable"},
                              {"R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}}),
    [](const ::testing::TestParamInfo<Dormant>& p) { return std::string(p.param.name); });

TEST_F(Lifecycle, ActivationChangesReachTheWholeSubtree) {
  Recorder& parent = Make("P");
  Make("C", &parent.transform());
  GameObject& other = GameObject::Create("Inactive");
  other.SetActive(false);
  Step();
  Take();

  parent.gameObject().SetActive(false);
  // The parent hears it before the child, as with OnEnable below.
  EXPECT_EQ(Take(), (Lines{"P.OnDisable", "C.OnDisable"}));
  EXPECT_FALSE(parent.transform().GetChild(0).gameObject().activeInHierarchy());
  Step();
  EXPECT_TRUE(Take().empty());

  parent.gameObject().SetActive(true);
  // Switching back on brings OnEnable alone; Awake isn't repeated.
  EXPECT_EQ(Take(), (Lines{"P.OnEnable", "C.OnEnable"}));
  // Moving under an inactive parent deactivates, moving out activates again.
  parent.transform().GetChild(0).SetParent(&other.transform());
  EXPECT_EQ(Take(), (Lines{"C.OnDisable"}));
  // The child is now the first child of the other object. A null parent moves it to the root of
  // the scene, where nothing inactive is above it.
  other.transform().GetChild(0).SetParent(nullptr);
  EXPECT_EQ(Take(), (Lines{"C.OnEnable"}));
}

TEST_F(Lifecycle, OnDestroyOnlyAfterAwake) {
  GameObject& sleeping = GameObject::Create("Sleeping");
  sleeping.SetActive(false);
  sleeping.AddComponent<Recorder>();
  Make("Awake");
  Take();
  Object::DestroyImmediate(sleeping);
  // The component never woke, so it has nothing to undo and its destruction is silent.
  EXPECT_TRUE(Take().empty());
  // Finds the remaining object by the tag it has without a call to SetTag.
  Object::DestroyImmediate(GameObject::FindWithTag("Untagged"));
  EXPECT_EQ(Take(), (Lines{"Awake.OnDisable", "Awake.OnDestroy"}));
}

TEST_F(Lifecycle, AThrowingHookIsAnEngineErrorAndTheFrameGoesOn) {
  Recorder& bad = Make("Bad");
  Make("Good");
  // Thrown in both frames. Bad comes before Good in the walk, so Good's updates show that the walk
  // goes on past the exception.
  bad.onUpdate = [](Recorder&) { throw std::out_of_range("fire type 7"); };
  Step(2);
  Lines journal = Take();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Good.Update"), 2);
  // One error for each of the two frames: a throw doesn't switch the component off.
  ASSERT_EQ(Logged(LogLevel::Error).size(), 2u);
  // The message gives the class and hook, the object's name and the exception's text.
  EXPECT_EQ(Logged(LogLevel::Error)[0], "Recorder.Update on 'Bad': fire type 7");
}

TEST_F(Lifecycle, PlatformNoticesReachActiveComponentsAndQuitPrecedesDestroy) {
  Make("On");
  Recorder& off = Make("Off");
  // Disabled after it has woken, so it still takes part in quitting and destruction.
  off.SetEnabled(false);
  GameObject::Create("Hidden").SetActive(false);
  Step();
  Take();
  engine->RaisePause(true);
  engine->RaiseFocus(false);
  // Off hears neither notice because it is disabled.
  EXPECT_EQ(Take(), (Lines{"On.Pause", "On.Blur"}));
  engine->Shutdown();
  // Quit does reach the disabled component, and both hear it before the destruction begins. Off
  // gets no second OnDisable, having had one when it was disabled.
  EXPECT_EQ(Take(), (Lines{"On.Quit", "Off.Quit", "On.OnDisable", "On.OnDestroy", "Off.OnDestroy"}));
  Step();
  EXPECT_TRUE(Take().empty()) << "a shut-down engine runs no frames";
}

}  // namespace

namespace {

TEST_F(Lifecycle, AnInstantiatedTreeWakesCompletelyBeforeAnythingStarts) {
  Recorder& root = Make("T");
  Make("T1", &root.transform());
  // The first child is T1, so the tree is a chain of three: T, T1, T2.
  Make("T2", &root.transform().GetChild(0));
  Step();
  Take();
  GameObject& copy = Instantiate(root.gameObject());
  Lines woke = Take();
  // Three recorders with two hooks each: the three Awakes come first, then the three OnEnables.
  ASSERT_EQ(woke.size(), 6u);
  for (size_t i = 0; i < 6; ++i)
    EXPECT_NE(woke[i].find(i < 3 ? ".Awake" : ".OnEnable"), std::string::npos) << woke[i];
  Step();
  Lines frame = Take();
  ASSERT_GE(frame.size(), 3u);
  // The originals started in the earlier frame, so these three Starts are the copies', and they
  // come before the first Update of the frame.
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(frame[i].find(".Start"), std::string::npos) << frame[i];
  EXPECT_EQ(copy.GetComponentsInChildren<Recorder>().size(), 3u);
}

}  // namespace

namespace {

// Components with only some of the per-frame hooks: each hook still reaches every component
// whose class (or a registered class above it) has one, in the order they woke, and a component
// with none of them still starts.
Lines frameLog;

class Ticker : public Component {
  KB_COMPONENT(Ticker)

 protected:
  void Update() override { frameLog.push_back(name() + ".Update"); }
};

// Has code for LateUpdate alone and inherits Update from Ticker, so both hooks must reach it.
class LateTicker final : public Ticker {
  KB_COMPONENT(LateTicker)

 protected:
  void LateUpdate() override { frameLog.push_back(name() + ".LateUpdate"); }
};

class Stepper final : public Component {
  KB_COMPONENT(Stepper)

 protected:
  void Start() override { frameLog.push_back(name() + ".Start"); }
  void FixedUpdate() override { frameLog.push_back(name() + ".FixedUpdate"); }
};

class Quiet final : public Component {
  KB_COMPONENT(Quiet)
};

KB_REGISTER(Ticker, s) {}
// Registered under Ticker, the class its inherited Update comes from.
KB_REGISTER_AS(LateTicker, Ticker, s) {}
KB_REGISTER(Stepper, s) {}
KB_REGISTER(Quiet, s) {}

TEST_F(Lifecycle, EachFrameHookReachesTheComponentsWithCodeForItInWakingOrder) {
  frameLog.clear();
  GameObject& a = GameObject::Create("A");
  a.AddComponent<LateTicker>();
  Quiet& quiet = GameObject::Create("Q").AddComponent<Quiet>();
  GameObject& stepper = GameObject::Create("S");
  stepper.AddComponent<Stepper>();
  GameObject::Create("T").AddComponent<Ticker>();
  // Added to the oldest object but woken last, so S comes before A in Start and FixedUpdate: the
  // order is that of the components' waking, not of their objects' creation.
  a.AddComponent<Stepper>();
  Step(2);
  // One frame of 16.7 ms is too short for a 20 ms step; two make 33.3 ms, so the single fixed step
  // falls in frame 2.
  EXPECT_EQ(frameLog, (Lines{"S.Start", "A.Start", "A.Update", "T.Update", "A.LateUpdate",  // frame 1
                             "S.FixedUpdate", "A.FixedUpdate", "A.Update", "T.Update", "A.LateUpdate"}));
  EXPECT_TRUE(quiet.isActiveAndEnabled());

  // Switched off or gone: no more calls; woken since: called after the others.
  frameLog.clear();
  // Only this component is switched off; the Stepper on the same object keeps its fixed steps.
  a.GetComponent<LateTicker>()->SetEnabled(false);
  Object::DestroyImmediate(&stepper);
  GameObject::Create("U").AddComponent<Ticker>();
  // The 13.3 ms left over grow to 30 ms and then, after a step, to 26.7 ms, so each of these
  // frames holds one fixed step.
  Step(2);
  EXPECT_EQ(frameLog,
            (Lines{"A.FixedUpdate", "T.Update", "U.Update", "A.FixedUpdate", "T.Update", "U.Update"}));
}

}  // namespace
