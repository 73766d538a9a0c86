// Turned inertia axes: a body whose inertia is lopsided turns about more than the axis it is
// twisted about, while its placement, its contacts and its centre of mass stay where they were.
#include <cmath>

#include "physics_fixture.h"

namespace kb::testing {
namespace {

class InertiaAxes : public PhysicsFixture {
 protected:
  // A long bar along z, floating.
  Rigidbody& Bar(Quaternion axes) {
    Rigidbody& rb = DynamicBox("Bar", {0, 10, 0});
    rb.GetComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 2.0f});
    rb.SetUseGravity(false);
    rb.SetAngularDrag(0.0f);
    rb.SetInertiaTensorRotation(axes);
    return rb;
  }
};

TEST_F(InertiaAxes, ATwistAboutOneAxisTurnsALopsidedBodyAboutAnotherToo) {
  Rigidbody& straight = Bar(Quaternion::identity());
  straight.AddTorque({0, 0, 0.01f}, ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(straight.angularVelocity().x, 0.0f, 1e-6f) << "own axes: no coupling";
  EXPECT_GT(straight.angularVelocity().z, 0.0f);

  Restart();
  Rigidbody& turned = Bar(Quaternion::Euler(0, 20, 0));
  turned.AddTorque({0, 0, 0.01f}, ForceMode::Impulse);
  Steps(1);
  EXPECT_GT(std::fabs(turned.angularVelocity().x), 1e-3f) << "the z twist also turns it about x";
  // y stays a principal axis; only the step's gyroscopic drift shows there.
  EXPECT_LT(std::fabs(turned.angularVelocity().y), 0.01f * std::fabs(turned.angularVelocity().x));
}

TEST_F(InertiaAxes, TurningTheAxesMovesNeitherTheObjectNorItsCentreOfMass) {
  Rigidbody& rb = Bar(Quaternion::Euler(0, 35, 0));
  rb.transform().SetRotation(Quaternion::Euler(0, 180, 0));
  Steps(3);
  EXPECT_NEAR((rb.transform().position() - Vector3(0, 10, 0)).magnitude(), 0.0f, 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(rb.transform().rotation(), Quaternion::Euler(0, 180, 0)), 0.0f, 1e-2f);
  EXPECT_NEAR((rb.worldCenterOfMass() - Vector3(0, 10, 0)).magnitude(), 0.0f, 1e-5f);
  // And it still rests on the ground where its box is.
  Ground();
  rb.SetUseGravity(true);
  rb.transform().SetPosition({0, 0.5f, 0});
  Steps(120);
  EXPECT_NEAR(rb.transform().position().y, 0.1f, 0.02f) << "the 0.2 thick bar lies on its face";
}

}  // namespace
}  // namespace kb::testing
