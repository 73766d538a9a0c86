// Objects deactivated and activated again (pooled bullets, props shown again): they come back
// with what game code set meanwhile, and are built again only where something changed.
#include "physics_fixture.h"

namespace kb::testing {
namespace {

class Reactivation : public PhysicsFixture {};

TEST_F(Reactivation, ABodyComesBackWhereAndHowGameCodeLeftIt) {
  Rigidbody& rb = DynamicBox("Pooled", {0, 10, 0});
  rb.SetUseGravity(false);
  rb.SetDrag(0);
  rb.SetVelocity({0, 0, 1});
  Steps(2);
  GameObject& go = rb.gameObject();
  go.SetActive(false);
  EXPECT_EQ(world().bodyCount(), 0);
  go.transform().SetPosition({5, 10, 0});
  rb.SetVelocity({2, 0, 0});
  go.SetActive(true);
  Steps(10);
  EXPECT_EQ(world().bodyCount(), 1);
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
  EXPECT_NEAR(rb.velocity().z, 0.0f, 1e-4f);
  EXPECT_NEAR(rb.transform().position().x, 5 + 2 * 10 * step(), 1e-3f);
}

TEST_F(Reactivation, AShapeChangedWhileAwayIsTheShapeThatComesBack) {
  Ground();
  Rigidbody& rb = DynamicBox("Crate", {0, 0.5f, 0});
  Steps(30);
  ASSERT_NEAR(rb.transform().position().y, 0.5f, 0.02f);
  rb.gameObject().SetActive(false);
  rb.GetComponent<BoxCollider>()->SetSize({3, 3, 3});
  rb.transform().SetPosition({0, 1.5f, 0});
  rb.gameObject().SetActive(true);
  Steps(60);
  EXPECT_NEAR(rb.transform().position().y, 1.5f, 0.03f) << "rests on its new half height";
}

TEST_F(Reactivation, ADeactivatedBodyAndColliderCanBeDestroyed) {
  Rigidbody& rb = DynamicBox("Gone", {0, 3, 0});
  Steps(1);
  rb.gameObject().SetActive(false);
  Object::DestroyImmediate(rb.gameObject());
  Steps(2);
  EXPECT_EQ(world().bodyCount(), 0);
  EXPECT_EQ(world().colliderCount(), 0);
  // And a static collider deactivated and activated again stands where it is.
  GameObject& wall = Object("Wall", {0, 0, 5});
  AddBox(wall, {4, 4, 0.5f});
  Steps(1);
  wall.SetActive(false);
  wall.SetActive(true);
  Steps(1);
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
}

}  // namespace
}  // namespace kb::testing
