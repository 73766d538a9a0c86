// Physics components as scene files and template copies give them.
#include "physics_fixture.h"

namespace kb::testing {
namespace {

// Only Crate has a Rigidbody, and one of the four colliders, Post's hull, is disabled. That is
// where the later counts of one body and three colliders come from. The fields "isKinematic" and
// "enabled" are left out where the test expects the default.
constexpr const char* kScene = R"({"objects": [
  {"name": "Crate", "position": [0, 4, 0], "components": [
    {"type": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 0, "useGravity": false,
     "constraints": ["FreezePositionX", "FreezeRotationZ"], "collisionDetectionMode": "Continuous"},
    {"type": "SphereCollider", "radius": 0.25, "center": [0, 1, 0], "isTrigger": true},
    {"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 0.5, 0]}]},
  {"name": "Post", "components": [
    {"type": "CapsuleCollider", "radius": 0.2, "height": 3, "direction": 2, "center": [1, 0, 0]},
    {"type": "MeshCollider", "convex": true, "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
     "enabled": false}]}
]})";

class Authored : public PhysicsFixture {
 protected:
  // Searches the roots of the active scene and gives null for an unknown name, which the test
  // asserts on before using the pointers.
  GameObject* Root(const std::string& name) {
    for (GameObject* go : engine->activeScene().rootObjects())
      if (go->name() == name) return go;
    return nullptr;
  }
};

TEST_F(Authored, SceneFieldsReachTheComponentsAndCopiesKeepThem) {
  // The restart supplies the files, so it must come before the load that names the scene by its
  // path.
  RestartWithAssets({{"settings/project.json", "{}"}, {"scenes/physics.json", kScene}});
  LoadResult loaded = engine->LoadSceneFileNow("scenes/physics.json");
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  GameObject* crate = Root("Crate");
  GameObject* post = Root("Post");
  ASSERT_TRUE(crate && post);

  auto* rb = crate->GetComponent<Rigidbody>();
  EXPECT_EQ(rb->mass(), 3.0f);
  EXPECT_EQ(rb->drag(), 0.5f);
  EXPECT_EQ(rb->angularDrag(), 0.0f);
  EXPECT_FALSE(rb->useGravity());
  EXPECT_FALSE(rb->isKinematic());
  // The list of names in the file arrives as one value with both flags joined.
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationZ);
  EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous);
  auto* sphere = crate->GetComponent<SphereCollider>();
  EXPECT_EQ(sphere->radius(), 0.25f);
  EXPECT_EQ(sphere->center(), Vector3(0, 1, 0));
  EXPECT_TRUE(sphere->isTrigger());
  EXPECT_EQ(crate->GetComponent<BoxCollider>()->size(), Vector3(1, 2, 3));
  auto* capsule = post->GetComponent<CapsuleCollider>();
  EXPECT_EQ(capsule->radius(), 0.2f);
  EXPECT_EQ(capsule->height(), 3.0f);
  EXPECT_EQ(capsule->direction(), 2);
  auto* mesh = post->GetComponent<MeshCollider>();
  EXPECT_TRUE(mesh->convex());
  EXPECT_EQ(mesh->vertices().size(), 4u);
  EXPECT_FALSE(mesh->enabled());

  // The disabled hull is not in the world; the rest is.
  EXPECT_EQ(world().bodyCount(), 1);
  // Crate's sphere and box and Post's capsule; a trigger counts like a solid collider.
  EXPECT_EQ(world().colliderCount(), 3);

  // The copy is set 5 units aside and brings a body of its own, which raises the count to two.
  GameObject& copy = Instantiate(*crate, Vector3(5, 4, 0), Quaternion::identity());
  EXPECT_EQ(copy.GetComponent<Rigidbody>()->mass(), 3.0f);
  EXPECT_TRUE(copy.GetComponent<SphereCollider>()->isTrigger());
  EXPECT_EQ(world().bodyCount(), 2);
  // Had the copy lost the gravity setting, ten steps of falling would move it far more than the
  // 1e-5 allowed below.
  Steps(10);
  EXPECT_NEAR(copy.transform().position().y, 4.0f, 1e-5) << "no gravity, as authored";
}

}  // namespace
}  // namespace kb::testing
