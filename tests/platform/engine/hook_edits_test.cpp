// Hooks that destroy, create or re-parent objects while the engine is activating or destroying
// them: nothing is touched after it has gone, and everything that goes is heard of exactly once.
#include <algorithm>

#include "engine_fixture.h"

using namespace kb;
using Lines = std::vector<std::string>;

namespace kbtest {

// Journals like Recorder and runs the given work inside OnEnable, OnDisable and OnDestroy.
class Meddler : public Component {
  KB_COMPONENT(Meddler)

 public:
  std::function<void(Meddler&)> onEnable, onDisable, onDestroy;
  // Writes to Recorder's journal, so the fixture's Take sees these lines in order with those of
  // Recorders.
  void Note(const std::string& what) { Recorder::journal().push_back(name() + "." + what); }

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override {
    Note("OnEnable");
    if (onEnable) onEnable(*this);
  }
  void OnDisable() override {
    Note("OnDisable");
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
};

KB_REGISTER(Meddler, s) {}

}  // namespace kbtest

namespace {

using kbtest::Meddler;

// Hears which objects the engine says are going, as physics does.
class GoingSystem : public EngineSystem {
 public:
  // The name is copied because the object is on its way out and can't be asked later.
  void ObjectDestroying(GameObject& object) override { heard.push_back(object.name()); }
  Lines heard;
};

class HookEdits : public kbtest::EngineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it creates the engine that the system is added to.
    EngineTest::SetUp();
    // The engine refers to a member of the fixture. TearDown destroys the engine before the
    // fixture's members go, so the system outlives its use.
    engine->AddSystem(&going);
  }
  // An inactive object with a Meddler, so hooks can be set before it wakes.
  Meddler& Dormant(const std::string& name, Transform* parent = nullptr) {
    GameObject& object = GameObject::Create(name);
    // Switched off before the component is added, because a component added to an active object
    // wakes at once.
    object.SetActive(false);
    if (parent) object.transform().SetParent(parent, false);
    return object.AddComponent<Meddler>();
  }
  GoingSystem going;
};

TEST_F(HookEdits, AnActivationHookThatDestroysItsObjectAtOnce) {
  struct Case {
    const char* name;
    bool destroyOnEnable;  // else on disable
    Lines hooks;
  };
  const Case cases[] = {
      {"OnEnable", true, {"M.Awake", "M.OnEnable", "M.OnDisable", "M.OnDestroy"}},
      {"OnDisable", false, {"M.Awake", "M.OnEnable", "M.OnDisable", "M.OnDestroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Meddler& m = Dormant("M");
    // The handle is what the test uses from here on; the component reference dies with the object
    // inside the hook.
    Ref<GameObject> object = m.gameObject();
    auto destroy = [](Meddler& self) { Object::DestroyImmediate(self.gameObject()); };
    (c.destroyOnEnable ? m.onEnable : m.onDisable) = destroy;
    object->SetActive(true);
    // In the OnEnable case the object has already gone. In the other case this call sets off the
    // hook that destroys it.
    if (object) object->SetActive(false);
    EXPECT_TRUE(object.IsDestroyed());
    // Both cases give the same four lines: destruction from OnEnable still delivers OnDisable, and
    // destruction from OnDisable doesn't deliver it a second time.
    EXPECT_EQ(Take(), c.hooks);
    EXPECT_EQ(going.heard, Lines{"M"});
    going.heard.clear();
    Step();
  }
}

// The parent's destruction takes in a child that is already being destroyed, so the child is
// reached twice but must hear OnDestroy once.
TEST_F(HookEdits, ADestroyHookThatDestroysAnAncestorAtOnce) {
  for (const char* hook : {"OnDisable", "OnDestroy"}) {
    SCOPED_TRACE(hook);
    Meddler& parent = Dormant("Parent");
    Meddler& child = Dormant("Child", &parent.transform());
    // The child stays asleep under its inactive parent; both wake when the parent is switched on.
    child.gameObject().SetActive(true);
    parent.gameObject().SetActive(true);
    Ref<GameObject> parentRef = parent.gameObject();
    // The handle is captured by value and tested first, so the hook does nothing if the parent has
    // already gone.
    auto destroyParent = [parentRef](Meddler&) {
      if (parentRef) Object::DestroyImmediate(*parentRef);
    };
    (std::string(hook) == "OnDisable" ? child.onDisable : child.onDestroy) = destroyParent;
    Take();
    // Deferred, so the hook runs during the end-of-frame destruction inside Step.
    Object::Destroy(child.gameObject());
    Step();
    EXPECT_TRUE(parentRef.IsDestroyed());
    EXPECT_TRUE(engine->activeScene().rootObjects().empty());
    Lines lines = Take();
    // Counts are compared instead of the full order: what matters is that neither object hears
    // OnDestroy twice or not at all.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Child.OnDestroy"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Parent.OnDestroy"), 1);
    // Sorted because the order in which the two are announced isn't part of the check.
    std::sort(going.heard.begin(), going.heard.end());
    EXPECT_EQ(going.heard, (Lines{"Child", "Parent"}));
    going.heard.clear();
  }
}

TEST_F(HookEdits, AComponentWhoseOnDisableDestroysItsObjectStillHearsOnDestroyOnce) {
  Meddler& m = Dormant("M");
  m.gameObject().SetActive(true);
  Ref<GameObject> object = m.gameObject();
  m.onDisable = [](Meddler& self) { Object::DestroyImmediate(self.gameObject()); };
  Take();
  // Just the component is asked to go, but its OnDisable takes the whole object with it before its
  // own destruction is finished.
  Object::DestroyImmediate(m);
  EXPECT_TRUE(object.IsDestroyed());
  EXPECT_EQ(Take(), (Lines{"M.OnDisable", "M.OnDestroy"}));
}

TEST_F(HookEdits, WhatADestroyHookPutsUnderTheDyingObjectGoesWithItsOwnHooks) {
  Meddler& dying = Dormant("Dying");
  dying.gameObject().SetActive(true);
  Ref<GameObject> spawned;
  // Runs while the object is being destroyed and hangs a new, active child under it. The handle is
  // captured by reference so the test can look at the child's fate afterwards.
  dying.onDestroy = [&spawned](Meddler& self) {
    GameObject& debris = GameObject::Create("Debris");
    debris.transform().SetParent(&self.transform(), false);
    debris.AddComponent<Meddler>();
    spawned = debris;
  };
  Take();
  Object::Destroy(dying.gameObject());
  Step();
  EXPECT_TRUE(spawned.IsDestroyed());
  // Debris wakes inside the hook, after Dying has written its own OnDestroy line, and then gets
  // its full set of closing hooks in the same frame.
  EXPECT_EQ(Take(), (Lines{"Dying.OnDisable", "Dying.OnDestroy", "Debris.Awake", "Debris.OnEnable",
                           "Debris.OnDisable", "Debris.OnDestroy"}));
  std::sort(going.heard.begin(), going.heard.end());
  EXPECT_EQ(going.heard, (Lines{"Debris", "Dying"}));
}

}  // namespace
