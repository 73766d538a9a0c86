// A good scene: every field kind lands in its member, references resolve in any order, and
// fields left out keep the values the code gives them.
#include <gtest/gtest.h>

#include "loader_fixture.h"
#include "loader_types.h"

namespace kb::loadertest {
namespace {

// Loads one well-formed scene that uses the supported field kinds together and checks what arrives
// in the live objects. The fixture writes a template, a data asset and the scene; each test then
// starts its own engine, loads the scene, finds the roots "Holder" and "Later" by name and looks
// at one side of the result: component fields, object properties with children, or the calls made
// by an event list. The expected values follow from the JSON in SetUp, so the two have to be
// changed together.
void ExpectNear(Quaternion a, Quaternion b) {
  // A quaternion and its negative are the same rotation but give a dot product of -1, hence the
  // absolute value. For unit quaternions the dot product is the cosine of half the angle between
  // them, so a tolerance of 1e-5 allows about half a degree.
  EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-5f) << "rotations differ";
}

class FieldKinds : public LoaderTest {
 protected:
  // Writes files only. The block template is named by the catalog and by several probe fields,
  // which lets the test check that they all end at one object.
  void SetUp() override {
    LoaderTest::SetUp();
    Write("templates/block.json", R"({"root": {"name": "Block", "components": [{"type": "Target"}]}})");
    Write("data/catalog.json",
          R"({"type": "Catalog_SO", "names": ["a", "b"], "count": 2, "blockPfb": "templates/block.json"})");
    // Every reference to "Later" (id 5) and its components (6, 7) comes before it is written.
    Write("scenes/good.json", R"({"objects": [
      {"id": 1, "name": "Holder", "tag": "Player", "layer": "Gun", "position": [1, 2, 3],
       "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "components": [
         {"type": "Probe", "id": 2, "flag": true, "count": -7, "burst": 255, "speed": 3, "label": "hi",
          "size": [1.5, 2], "offset": [1, 2, 3], "turn": [30, 90, 0], "tint": [1, 0, 0],
          "tintAlpha": [0, 1, 0, 0.25], "mask": ["Gun", 8, "Enemy"], "mode": "Auto",
          "span": {"min": 1, "max": 2.5, "marker": 5, "steps": [3, 4]},
          "numbers": [1, 2, 3],
          "spans": [{"min": 0.5}, {"max": 9, "marker": 1}],
          "objects": [5, null, 1, "templates/block.json"],
          "other": 5, "pfb": "templates/block.json",
          "target": 7, "targetOnObject": 5, "targetInTemplate": "templates/block.json",
          "catalog": "data/catalog.json",
          "onHit": [
            {"target": 6, "operation": "Hit"},
            {"target": 6, "operation": "AddScore", "argument": 5},
            {"target": 6, "operation": "SetVolume", "argument": 1},
            {"target": 6, "operation": "Say", "argument": "boo"},
            {"target": 6, "operation": "Toggle", "argument": true},
            {"target": 6, "operation": "Receive", "argument": 1},
            {"target": 5, "operation": "Pass"},
            {"target": 5, "operation": "Hit"},
            {"target": 7, "operation": "AddScore"}
          ]},
         {"type": "Target", "id": 3, "enabled": false}
       ],
       "children": [{"name": "ChildA"}, {"name": "ChildB", "active": false, "layer": 8}]},
      {"id": 5, "name": "Later",
       "components": [{"type": "Relay"}, {"type": "Target", "id": 6}, {"type": "Target", "id": 7}]}
    ]})");
  }
};

TEST_F(FieldKinds, EveryKindIsReadIntoItsMember) {
  Start();
  // The load in the streamed message runs only if the assertion fails, so a passing test loads the
  // scene once.
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/good.json").ok())
      << engine->LoadSceneFileNow("scenes/good.json").error;
  GameObject* holder = Root("Holder");
  GameObject* later = Root("Later");
  ASSERT_TRUE(holder && later);
  auto* probe = holder->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  // Components come back in file order, so index 0 is id 6 and index 1 is id 7.
  const auto laterTargets = later->GetComponents<Target>();
  ASSERT_EQ(laterTargets.size(), 2u);

  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->count, -7);
  EXPECT_EQ(probe->burst, 255);
  // The file gives a plain 3, so an integer is accepted for a float field.
  EXPECT_FLOAT_EQ(probe->speed, 3.0f);
  EXPECT_EQ(probe->label, "hi");
  EXPECT_EQ(probe->size, Vector2(1.5f, 2.0f));
  EXPECT_EQ(probe->offset, Vector3(1, 2, 3));
  ExpectNear(probe->turn, Quaternion::Euler(30, 90, 0));
  // Three numbers leave alpha at 1; the next field gives all four.
  EXPECT_EQ(probe->tint, Color(1, 0, 0, 1));
  EXPECT_EQ(probe->tintAlpha, Color(0, 1, 0, 0.25f));
  // Names and numbers can be mixed in one mask. Gun is layer 6 and Enemy layer 10, so the bits are
  // 64 + 256 + 1024 = 1344.
  EXPECT_EQ(probe->mask.value, (1u << 6) | (1u << 8) | (1u << 10));
  EXPECT_EQ(probe->mode, Mode::Auto);
  EXPECT_FLOAT_EQ(probe->span.min, 1.0f);
  EXPECT_FLOAT_EQ(probe->span.max, 2.5f);
  // A reference inside a struct is resolved like one directly on the component, even though object
  // 5 is written later in the file.
  EXPECT_EQ(probe->span.marker.Get(), later);
  EXPECT_EQ(probe->span.steps, (std::vector<int>{3, 4}));
  EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(probe->spans.size(), 2u);
  EXPECT_FLOAT_EQ(probe->spans[0].min, 0.5f);
  EXPECT_FLOAT_EQ(probe->spans[0].max, 0.0f);  // the struct's own default
  EXPECT_TRUE(probe->spans[0].marker.IsMissing());
  // Id 1 is the object that carries this probe, so a component may refer to its own object.
  EXPECT_EQ(probe->spans[1].marker.Get(), holder);
  // The scene does not mention this field, so the value is the one set in code.
  EXPECT_EQ(probe->untouched, 42);

  // Asking again by path gives the object that the scene's references point to, which the
  // comparisons below depend on.
  GameObject* block = engine->assets().LoadTemplate("templates/block.json", nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(block->isTemplate());
  // The null entry keeps its place as a missing reference, so the list has four elements and the
  // later indices do not shift.
  ASSERT_EQ(probe->objects.size(), 4u);
  EXPECT_EQ(probe->objects[0].Get(), later);
  EXPECT_TRUE(probe->objects[1].IsMissing());
  EXPECT_EQ(probe->objects[2].Get(), holder);
  EXPECT_EQ(probe->objects[3].Get(), block);
  EXPECT_EQ(probe->other.Get(), later);
  EXPECT_EQ(probe->pfb.Get(), block);
  EXPECT_EQ(probe->target.Get(), laterTargets[1]);          // a component by its own id
  EXPECT_EQ(probe->targetOnObject.Get(), laterTargets[0]);  // an object's first Target
  // The reference leads to the Target on the template itself, not to one on a copy.
  EXPECT_EQ(probe->targetInTemplate.Get(), block->GetComponent<Target>());

  auto* catalog = engine->assets().Load<Catalog_SO>("data/catalog.json");
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(probe->catalog.Get(), catalog);  // loaded once, shared
  EXPECT_EQ(catalog->assetPath(), "data/catalog.json");
  EXPECT_EQ(catalog->names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(catalog->count, 2);
  // A template named inside a data asset is the same object as the one named in the scene.
  EXPECT_EQ(catalog->blockPfb.Get(), block);
}

TEST_F(FieldKinds, ObjectPropertiesAndHierarchy) {
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/good.json").ok());
  GameObject* holder = Root("Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->tag(), "Player");
  // The layer was given as "Gun"; ChildB below gives its layer as a number.
  EXPECT_EQ(holder->layer(), 6);
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_EQ(holder->transform().localPosition(), Vector3(1, 2, 3));
  ExpectNear(holder->transform().localRotation(), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(holder->transform().localScale(), Vector3(2, 2, 2));
  // Asserted because the GetChild calls below need both children. They keep the order of the file.
  ASSERT_EQ(holder->transform().childCount(), 2);
  EXPECT_EQ(holder->transform().GetChild(0).gameObject().name(), "ChildA");
  GameObject& childB = holder->transform().GetChild(1).gameObject();
  EXPECT_EQ(childB.name(), "ChildB");
  EXPECT_FALSE(childB.activeSelf());
  EXPECT_EQ(childB.layer(), 8);
  // The file gives ChildB no tag, and it does not take over the "Player" tag of its parent.
  EXPECT_EQ(childB.tag(), "Untagged");
  auto targets = holder->GetComponents<Target>();
  ASSERT_EQ(targets.size(), 1u);
  // "enabled" belongs to one component: the Target is off while the Probe on the same object stays
  // on.
  EXPECT_FALSE(targets[0]->enabled());
  EXPECT_TRUE(holder->GetComponent<Probe>()->enabled());
}

TEST_F(FieldKinds, EventListCallsTheBoundOperationsWithTheirArguments) {
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/good.json").ok());
  GameObject* holder = Root("Holder");
  GameObject* later = Root("Later");
  ASSERT_TRUE(holder && later);
  auto targets = later->GetComponents<Target>();
  ASSERT_EQ(targets.size(), 2u);
  Target& first = *targets[0];
  Target& second = *targets[1];

  // Runs the nine entries of the list. Those aimed at id 6 or 7 name a Target directly; those
  // aimed at id 5 name an object, and the operation picks the component on it.
  holder->GetComponent<Probe>()->onHit.Invoke();

  EXPECT_EQ(first.hits, 2);  // once by id, once through its object (Relay has no Hit)
  EXPECT_EQ(first.score, 5);
  // The argument is written as the integer 1 and reaches the operation as a float.
  EXPECT_FLOAT_EQ(first.volume, 1.0f);
  EXPECT_EQ(first.said, "boo");
  EXPECT_TRUE(first.toggled);
  // For this operation the argument 1 is an object id, not a number, so Holder itself is passed.
  EXPECT_EQ(first.received, holder);
  // Pass is aimed at the object and is carried out by its Relay.
  EXPECT_EQ(later->GetComponent<Relay>()->relayed, 1);
  EXPECT_EQ(second.score, 0);  // an argument left out is 0
  // A Hit aimed at the object reaches its first Target only, not both.
  EXPECT_EQ(second.hits, 0);
}

}  // namespace
}  // namespace kb::loadertest
