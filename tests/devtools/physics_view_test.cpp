// The physics view's draw list, built from the shipped game running headless: one outline per
// enabled collider with its shape's edges, triggers and resting bodies told apart, the last
// step's contacts, and the gun's three probes each in its own colour.
#include "devtools/physics_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/headless_session.h"
#include "platform/engine/engine_core.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "started_play.h"
#include "support/temp_dir.h"

namespace kb::devtools {
namespace {

// Every enabled collider of the running game, found by walking each object and its components.
std::set<const Collider*> EnabledColliders(Engine& engine) {
  std::set<const Collider*> found;
  std::vector<const GameObject*> open;
  for (const Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
    for (const GameObject* root : scene->rootObjects()) open.push_back(root);
  while (!open.empty()) {
    const GameObject* object = open.back();
    open.pop_back();
    if (!object->activeInHierarchy()) continue;
    for (const Collider* c : object->GetComponents<Collider>())
      if (c->enabled()) found.insert(c);
    for (const Transform* child : object->transform().children()) open.push_back(&child->gameObject());
  }
  return found;
}

class PhysicsView : public ::testing::Test {
 protected:
  // The shipped game, play started and the gun fired once, then left to settle.
  void SetUp() override {
    session.emplace(app::SessionOptions{KB_ASSETS_DIR, data.path(), 5, ""});
    ASSERT_TRUE(session->ok()) << session->error();
    ASSERT_TRUE(test::StepIntoPlay(*session, 420)) << "play did not start";
    BuildPhysicsView(session->engine(), list);
  }
  test::TempDir data;
  std::optional<app::HeadlessSession> session;
  PhysicsViewList list;
};

TEST_F(PhysicsView, HoldsOneOutlineForEachEnabledCollider) {
  const std::set<const Collider*> expected = EnabledColliders(session->engine());
  ASSERT_FALSE(expected.empty());
  std::set<const Collider*> drawn;
  for (const Outline& o : list.outlines) drawn.insert(o.collider);
  EXPECT_EQ(drawn.size(), list.outlines.size()) << "a collider drawn twice";
  EXPECT_EQ(drawn, expected);
}

// Edges per shape: a box's 12; a sphere's three rings; a capsule's six rings and four sides;
// a mesh's box around its points.
TEST_F(PhysicsView, EachShapeIsDrawnWithItsEdgesInItsColour) {
  const std::map<OutlineShape, size_t> edges{{OutlineShape::Box, 12},
                                             {OutlineShape::Sphere, 72},
                                             {OutlineShape::Capsule, 148},
                                             {OutlineShape::Mesh, 12}};
  std::map<OutlineShape, int> seen;
  for (const Outline& o : list.outlines) {
    ++seen[o.shape];
    EXPECT_EQ(o.segments.size(), edges.at(o.shape)) << o.collider->gameObject().name();
    const LineColor own = o.trigger ? TriggerColor() : LayerColor(o.layer);
    if (o.sleeping)
      EXPECT_LT(o.color.r + o.color.g + o.color.b, own.r + own.g + own.b) << "a resting body is dimmed";
    else
      EXPECT_EQ(o.color, own) << o.collider->gameObject().name();
    const Rigidbody* body = o.collider->attachedRigidbody();
    EXPECT_EQ(o.sleeping, body && body->IsSleeping());
    EXPECT_EQ(o.trigger, o.collider->isTrigger());
  }
  EXPECT_GT(seen[OutlineShape::Box], 0);
}

TEST_F(PhysicsView, ShowsTheGunsThreeProbesAndTheLastStepsContacts) {
  ASSERT_EQ(list.rays.size(), 3u);
  EXPECT_EQ(list.rays[0].probe, GunProbe::Height);
  EXPECT_EQ(list.rays[1].probe, GunProbe::StuckUp);
  EXPECT_EQ(list.rays[2].probe, GunProbe::Aim);
  EXPECT_NE(list.rays[0].color, list.rays[1].color);
  EXPECT_NE(list.rays[1].color, list.rays[2].color);
  EXPECT_NE(list.rays[0].color, list.rays[2].color);
  // The gun hangs above the course: straight down meets it.
  EXPECT_TRUE(list.rays[0].hit);
  EXPECT_LT(list.rays[0].to.y, list.rays[0].from.y);
  EXPECT_FALSE(list.contacts.empty()) << "resting bodies touch what they rest on";
}

// Far off the course: a trigger, a mesh collider, and a crate left to rest on a slab until it
// sleeps. The trigger is in the triggers' colour, the mesh is the box around its points, and
// the resting crate is dimmed.
TEST_F(PhysicsView, TellsTriggersMeshesAndRestingBodiesApart) {
  GameObject& slab = GameObject::Create("Slab");
  slab.transform().SetPosition({100, -0.5f, 0});
  slab.AddComponent<BoxCollider>().SetSize({10, 1, 10});
  GameObject& zone = GameObject::Create("Zone");
  zone.transform().SetPosition({100, 5, 0});
  zone.AddComponent<SphereCollider>().SetIsTrigger(true);
  GameObject& rock = GameObject::Create("Rock");
  rock.transform().SetPosition({110, 5, 20});
  rock.AddComponent<MeshCollider>().SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}});
  GameObject& crate = GameObject::Create("Crate");
  crate.transform().SetPosition({100, 0.5f, 0});
  crate.AddComponent<BoxCollider>();
  crate.AddComponent<Rigidbody>();
  for (int frame = 0; frame < 300; ++frame) ASSERT_TRUE(session->Step(1.0f / 60.0f));
  BuildPhysicsView(session->engine(), list);
  auto find = [this](const GameObject& object) -> const Outline* {
    for (const Outline& o : list.outlines)
      if (&o.collider->gameObject() == &object) return &o;
    return nullptr;
  };
  const Outline* trigger = find(zone);
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->trigger);
  EXPECT_EQ(trigger->color, TriggerColor());
  const Outline* mesh = find(rock);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->shape, OutlineShape::Mesh);
  ASSERT_EQ(mesh->segments.size(), 12u);
  float top = -1e9f;
  for (const Segment& s : mesh->segments) top = std::max({top, s.from.y, s.to.y});
  EXPECT_FLOAT_EQ(top, 8.0f) << "the box around the points reaches the highest";
  const Outline* resting = find(crate);
  ASSERT_NE(resting, nullptr);
  ASSERT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping());
  EXPECT_TRUE(resting->sleeping);
  const LineColor own = LayerColor(resting->layer);
  EXPECT_LT(resting->color.g, own.g);
}

}  // namespace
}  // namespace kb::devtools
