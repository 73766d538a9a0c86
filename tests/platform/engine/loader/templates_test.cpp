// Templates: instances in scene files with their overrides, and copies made by code, with the
// references inside a copy turned to the copy and those outside left alone.
#include <gtest/gtest.h>

#include <string>

#include "loader_fixture.h"
#include "loader_types.h"

namespace kb::loadertest {
namespace {

// The slack absorbs float rounding from chained rotations and scales, where a coordinate that
// should be 0 may come out slightly off.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

void ExpectNear(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, hence the absolute value. For unit quaternions the dot product
  // is the cosine of half the angle between them, so 1e-5 lets through a difference of about half
  // a degree.
  EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-5f) << "rotations differ";
}

// The root's Target and its child's Target point at each other.
constexpr const char* kUnit = R"({"root": {"id": 1, "name": "Unit", "position": [0, 1, 0], "tag": "Character",
  "components": [{"type": "Target", "id": 2, "partner": 4, "hits": 3}],
  "children": [{"id": 3, "name": "Arm", "components": [{"type": "Target", "id": 4, "partner": 2}]}]}})";

class Templates : public LoaderTest {
 protected:
  // The base SetUp writes the project settings that Start() needs, so it has to run. Here files
  // are only written; each test starts the engine itself after adding its own scene.
  void SetUp() override {
    LoaderTest::SetUp();
    Write("templates/unit.json", kUnit);
    Write("templates/squad.json", R"({"root": {"name": "Squad", "children": [
      {"template": "templates/unit.json", "name": "Lead", "position": [0, 0, 5]}]}})");
  }
};

TEST_F(Templates, InstancesInAScenePutOverridesOnTheirOwnCopies) {
  // Ids count per file: 2 and 3 are also used inside unit.json, for the root's Target and for Arm.
  // The Watcher's references must find the scene's objects with those ids, not the parts of a
  // template.
  Write("scenes/units.json", R"({"objects": [
    {"template": "templates/unit.json", "id": 2, "name": "Unit A", "position": [5, 0, 0], "layer": "Enemy"},
    {"template": "templates/unit.json", "id": 3, "rotation": [0, 180, 0], "active": false},
    {"template": "templates/squad.json"},
    {"name": "Watcher", "components": [{"type": "Probe", "other": 2, "target": 3}]}]})");
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/units.json").ok());
  const auto& roots = engine->activeScene().rootObjects();
  // Stops the test here if an object is missing, since the roots are indexed directly below.
  ASSERT_EQ(roots.size(), 4u);
  GameObject& a = *roots[0];
  GameObject& b = *roots[1];

  EXPECT_EQ(a.name(), "Unit A");
  EXPECT_EQ(a.transform().localPosition(), Vector3(5, 0, 0));
  // The project settings of the fixture name layer 10 "Enemy".
  EXPECT_EQ(a.layer(), 10);
  // Not overridden in the scene, so it comes from the template.
  EXPECT_EQ(a.tag(), "Character");
  EXPECT_TRUE(a.activeSelf());
  EXPECT_EQ(b.name(), "Unit");
  EXPECT_EQ(b.transform().localPosition(), Vector3(0, 1, 0));  // the template's own
  ExpectNear(b.transform().localRotation(), Quaternion::Euler(0, 180, 0));
  EXPECT_FALSE(b.activeSelf());

  // Both instances come from one template, so each body and arm must be linked within their own
  // instance. A link left on the template or on the other unit would fail against the pointers
  // fetched here.
  for (GameObject* unit : {&a, &b}) {
    auto* body = unit->GetComponent<Target>();
    ASSERT_EQ(unit->transform().childCount(), 1);
    auto* arm = unit->transform().GetChild(0).gameObject().GetComponent<Target>();
    ASSERT_TRUE(body && arm);
    EXPECT_EQ(body->hits, 3);
    EXPECT_EQ(body->partner.Get(), arm);
    EXPECT_EQ(arm->partner.Get(), body);
  }
  // A nested instance inside a template.
  GameObject& squad = *roots[2];
  ASSERT_EQ(squad.transform().childCount(), 1);
  GameObject& lead = squad.transform().GetChild(0).gameObject();
  EXPECT_EQ(lead.name(), "Lead");
  // Squad has no position of its own and sits at the origin, so the world position equals the
  // override [0, 0, 5] that squad.json puts over the unit's [0, 1, 0].
  EXPECT_EQ(lead.transform().position(), Vector3(0, 0, 5));
  // The partner link has to hold through two levels: the unit nested in the squad, and the squad
  // placed in the scene.
  EXPECT_EQ(lead.GetComponent<Target>()->partner.Get(),
            lead.transform().GetChild(0).gameObject().GetComponent<Target>());

  auto* probe = roots[3]->GetComponent<Probe>();
  EXPECT_EQ(probe->other.Get(), &a);
  // Id 3 names an object, but the field refers to a Target, so it resolves to the Target component
  // on that object.
  EXPECT_EQ(probe->target.Get(), b.GetComponent<Target>());

  // The template itself is read once and stays as authored.
  GameObject* unit = engine->assets().LoadTemplate("templates/unit.json", nullptr);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->name(), "Unit");
  EXPECT_EQ(unit->transform().localPosition(), Vector3(0, 1, 0));
  EXPECT_TRUE(unit->isTemplate());
  // unit.json is used three times, twice by the scene and once through the squad, yet it has one
  // root here.
  EXPECT_EQ(engine->templateHolder().rootObjects().size(), 2u);  // unit and squad
  EXPECT_EQ(unit->GetComponent<Target>()->partner.Get(),
            unit->transform().GetChild(0).gameObject().GetComponent<Target>());
}

TEST_F(Templates, InstantiateCopiesDeepAndRemapsOnlyInsideReferences) {
  Write("data/catalog.json", R"({"type": "Catalog_SO", "count": 1})");
  // Ids 3 to 7 lie inside the tree that gets copied, 1 and 2 outside it. The lists and event
  // bindings mix both, so that each reference has to be judged by itself and not per field.
  Write("scenes/copy.json", R"({"objects": [
    {"id": 1, "name": "External", "components": [{"type": "Target", "id": 2}]},
    {"id": 3, "name": "Original", "layer": 8, "tag": "Breakable", "components": [
      {"type": "Probe", "id": 4, "other": 5, "target": 6, "objects": [5, 1, 3],
       "span": {"marker": 5}, "spans": [{"marker": 1}, {"marker": 3}], "catalog": "data/catalog.json",
       "pfb": "templates/unit.json",
       "onHit": [{"target": 6, "operation": "Hit"}, {"target": 2, "operation": "Hit"},
                 {"target": 6, "operation": "Receive", "argument": 5}]},
      {"type": "Target", "id": 6, "partner": 7, "outside": 1, "enabled": false}],
     "children": [{"id": 5, "name": "Inner", "active": false,
                   "components": [{"type": "Target", "id": 7, "partner": 2}]}]}]})");
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/copy.json").ok());
  GameObject& external = *Root("External");
  GameObject& original = *Root("Original");
  auto& probe = *original.GetComponent<Probe>();
  probe.label = "changed at run time";  // a field's current value is what gets copied
  int extraCalls = 0;
  // Added by code rather than authored in the file, to tell the two sorts of listener apart when
  // the copy's event is invoked below.
  probe.onHit.AddListener([&] { ++extraCalls; });

  GameObject& copy = Instantiate(original);
  ASSERT_NE(&copy, &original);
  GameObject& inner = copy.transform().GetChild(0).gameObject();
  auto& copyProbe = *copy.GetComponent<Probe>();
  auto* copyTarget = copy.GetComponent<Target>();
  auto* innerTarget = inner.GetComponent<Target>();
  auto* externalTarget = external.GetComponent<Target>();

  EXPECT_EQ(copy.name(), "Original");
  EXPECT_EQ(copy.layer(), 8);
  EXPECT_EQ(copy.tag(), "Breakable");
  EXPECT_EQ(inner.name(), "Inner");
  EXPECT_FALSE(inner.activeSelf());
  EXPECT_FALSE(copyTarget->enabled());
  EXPECT_EQ(copyProbe.label, "changed at run time");
  // Inside the tree: to the copies.
  EXPECT_EQ(copyProbe.other.Get(), &inner);
  EXPECT_EQ(copyProbe.target.Get(), copyTarget);
  EXPECT_EQ(copyProbe.span.marker.Get(), &inner);
  // The authored list is [5, 1, 3]: entries 0 and 2 are Inner and Original and turn to the copies,
  // while entry 1, External, stays as it is.
  EXPECT_EQ(copyProbe.objects[0].Get(), &inner);
  EXPECT_EQ(copyProbe.objects[2].Get(), &copy);
  EXPECT_EQ(copyProbe.spans[1].marker.Get(), &copy);
  EXPECT_EQ(copyTarget->partner.Get(), innerTarget);
  // Outside the tree: unchanged.
  EXPECT_EQ(copyProbe.objects[1].Get(), &external);
  EXPECT_EQ(copyProbe.spans[0].marker.Get(), &external);
  EXPECT_EQ(copyTarget->outside.Get(), &external);
  EXPECT_EQ(innerTarget->partner.Get(), externalTarget);
  // Data assets and templates are not part of the copied tree, so copy and original share them.
  EXPECT_EQ(copyProbe.catalog.Get(), probe.catalog.Get());
  EXPECT_EQ(copyProbe.pfb.Get(), probe.pfb.Get());
  // The original is untouched.
  EXPECT_EQ(probe.other.Get(), &original.transform().GetChild(0).gameObject());
  EXPECT_EQ(probe.target.Get(), original.GetComponent<Target>());

  // Event bindings follow the same rule; listeners added by code stay with the original.
  copyProbe.onHit.Invoke();
  // The three authored bindings have each run once: Hit on the copy's Target, Hit on External's
  // Target, and Receive on the copy's Target. The copy's Target is disabled, as checked above, and
  // is called all the same.
  EXPECT_EQ(copyTarget->hits, 1);
  EXPECT_EQ(original.GetComponent<Target>()->hits, 0);
  EXPECT_EQ(externalTarget->hits, 1);
  // An object passed as a binding's argument is turned to the copy just as its target is.
  EXPECT_EQ(copyTarget->received, &inner);
  EXPECT_EQ(extraCalls, 0);
}

TEST_F(Templates, InstantiateAwakensTheWholeCopyBeforeAnyStart) {
  Write("scenes/empty.json", R"({"objects": []})");
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/empty.json").ok());
  GameObject* unit = engine->assets().LoadTemplate("templates/unit.json", nullptr);
  ASSERT_NE(unit, nullptr);
  // The counters are static and keep counting across tests in one process, so only differences
  // mean anything. They are taken after the template is loaded, which leaves just the effect of
  // Instantiate.
  const int awakes = Target::awakes;
  const int starts = Target::starts;

  GameObject& copy = Instantiate(*unit);

  // A unit has two Targets, on the root and on Arm. Both have had Awake by the time Instantiate
  // returns, while Start waits for the next frame.
  EXPECT_EQ(Target::awakes, awakes + 2);
  EXPECT_EQ(Target::starts, starts);
  EXPECT_FALSE(copy.isTemplate());
  EXPECT_EQ(copy.scene(), &engine->activeScene());
  engine->Frame(1.0f / 60.0f);
  EXPECT_EQ(Target::starts, starts + 2);
  // Holds the number of Start calls at the time of the last Awake. Had one Target started before
  // the other awoke, it would be higher than the count taken before the copy.
  EXPECT_EQ(Target::startsSeenByAwake, starts);
}

class Placement : public Templates {
 protected:
  void SetUp() override {
    Templates::SetUp();
    // The original sits under a moved, turned and scaled parent; so does the new parent.
    Write("scenes/placement.json", R"({"objects": [
      {"name": "Holder", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "children": [{"name": "Original", "position": [1, 0, 0], "rotation": [0, 0, 0]}]},
      {"name": "Parent", "position": [0, 5, 0], "rotation": [0, -90, 0], "scale": [0.5, 0.5, 0.5]}]})");
    Start();
    EXPECT_TRUE(engine->LoadSceneFileNow("scenes/placement.json").ok());
    // Both pointers lead into the loaded scene, so they hold only as long as that scene and the
    // engine do.
    original = &Root("Holder")->transform().GetChild(0);
    parent = &Root("Parent")->transform();
  }
  Transform* original = nullptr;
  Transform* parent = nullptr;
};

TEST_F(Placement, WithoutParentTheCopyKeepsTheWorldPlacement) {
  Transform& copy = Instantiate(original->gameObject()).transform();
  EXPECT_EQ(copy.parent(), nullptr);
  ExpectNear(copy.position(), original->position());
  // Worked by hand: Holder's scale makes (1, 0, 0) into (2, 0, 0), its quarter turn about y takes
  // that to (0, 0, -2), and its position adds 10 on x.
  ExpectNear(copy.position(), Vector3(10, 0, -2));
  ExpectNear(copy.rotation(), original->rotation());
  // Original's own scale is 1; the 2 comes from Holder and has to be carried over to a copy that
  // has no parent.
  ExpectNear(copy.lossyScale(), Vector3(2, 2, 2));
}

TEST_F(Placement, WithParentKeepingWorldPlacement) {
  Transform& copy = Instantiate(original->gameObject(), parent, true).transform();
  EXPECT_EQ(copy.parent(), parent);
  ExpectNear(copy.position(), original->position());
  ExpectNear(copy.rotation(), original->rotation());
  // Parent scales by 0.5, so keeping a world scale of 2 takes a local scale of 4.
  ExpectNear(copy.lossyScale(), original->lossyScale());
}

TEST_F(Placement, WithParentTakingTheLocalValues) {
  Transform& copy = Instantiate(original->gameObject(), parent, false).transform();
  EXPECT_EQ(copy.parent(), parent);
  // The local values are taken over as they are, so the copy does not stay where the original
  // stands in the world.
  ExpectNear(copy.localPosition(), Vector3(1, 0, 0));
  ExpectNear(copy.localRotation(), Quaternion::identity());
  ExpectNear(copy.localScale(), Vector3(1, 1, 1));
  // Parent halves (1, 0, 0), turns it to (0, 0, 0.5) and adds its own position, which gives (0, 5,
  // 0.5).
  ExpectNear(copy.position(), parent->TransformPoint(Vector3(1, 0, 0)));
}

TEST_F(Placement, AtAGivenWorldPositionAndRotation) {
  const Quaternion turn = Quaternion::Euler(0, 45, 0);
  Transform& loose = Instantiate(original->gameObject(), Vector3(3, 4, 5), turn).transform();
  EXPECT_EQ(loose.parent(), nullptr);
  ExpectNear(loose.position(), Vector3(3, 4, 5));
  ExpectNear(loose.rotation(), turn);

  // The position and rotation are in world space even when a parent is given. Read as local to
  // Parent, (3, 4, 5) would end up at (-2.5, 7, 1.5).
  Transform& child = Instantiate(original->gameObject(), Vector3(3, 4, 5), turn, parent).transform();
  EXPECT_EQ(child.parent(), parent);
  ExpectNear(child.position(), Vector3(3, 4, 5));
  ExpectNear(child.rotation(), turn);
}

TEST_F(Templates, InstantiateOfAComponentReturnsTheCopysComponent) {
  Write("scenes/empty.json", R"({"objects": []})");
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/empty.json").ok());
  GameObject* unit = engine->assets().LoadTemplate("templates/unit.json", nullptr);
  ASSERT_NE(unit, nullptr);
  // Copies the whole object the component sits on, children included, and returns the matching
  // component of the copy. The partner check below relies on Arm having come along.
  Target& copy = Instantiate(*unit->GetComponent<Target>());
  EXPECT_NE(&copy, unit->GetComponent<Target>());
  EXPECT_FALSE(copy.gameObject().isTemplate());
  EXPECT_EQ(copy.partner.Get(), copy.transform().GetChild(0).gameObject().GetComponent<Target>());

  // The second of two alike components: its own copy, not the first one's.
  GameObject& twins = GameObject::Create("Twins");
  // The different hits show afterwards which of the two a copy was made from.
  twins.AddComponent<Target>().hits = 1;
  twins.AddComponent<Target>().hits = 2;
  Target& second = Instantiate(*twins.GetComponents<Target>()[1]);
  EXPECT_EQ(second.hits, 2);
  // The value above shows the right data was copied; the address shows that the returned component
  // holds the same place, second, on the new object.
  EXPECT_EQ(&second, second.gameObject().GetComponents<Target>()[1]);
}

// A built template keeps what was built, not its file's document: once game code has destroyed
// it, it is read again from the file as the file is now.
TEST_F(Templates, ADestroyedTemplateIsReadAgainFromItsFile) {
  Write("scenes/empty.json", R"({"objects": []})");
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/empty.json").ok());
  GameObject* unit = engine->assets().LoadTemplate("templates/unit.json", nullptr);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetComponent<Target>()->hits, 3);
  EXPECT_EQ(engine->assets().LoadTemplate("templates/unit.json", nullptr), unit);  // kept as built

  std::string rewritten = kUnit;
  // The 9 is the length of "hits": 3 with its quotes. If kUnit no longer held that text, find
  // would give npos and replace would throw, so the test cannot go on with an unchanged file.
  rewritten.replace(rewritten.find("\"hits\": 3"), 9, "\"hits\": 7");
  Write("templates/unit.json", rewritten);
  // Destroyed at once, so the template is gone before the next load asks for it. From here on unit
  // dangles and must not be used, not even to compare addresses, as the new template could be
  // given the same one.
  Object::DestroyImmediate(*unit);
  GameObject* again = engine->assets().LoadTemplate("templates/unit.json", nullptr);
  ASSERT_NE(again, nullptr);
  // 7 can only come from the rewritten file; the template built earlier had 3.
  EXPECT_EQ(again->GetComponent<Target>()->hits, 7);
  EXPECT_EQ(again->GetComponent<Target>()->partner.Get(),
            again->transform().GetChild(0).gameObject().GetComponent<Target>());
}

}  // namespace
}  // namespace kb::loadertest
