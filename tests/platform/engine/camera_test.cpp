// The perspective camera: viewport and screen points, and which camera is the main one.
#include <cmath>

#include "engine_fixture.h"

using namespace kb;

namespace {

// Makes cameras whose tag is set before the camera component is added, so the tag is already there
// when the component arrives.
class Cameras : public kbtest::EngineTest {
 protected:
  Camera& MakeCamera(const std::string& tag) {
    GameObject& o = GameObject::Create("cam");
    o.SetTag(tag);
    return o.AddComponent<Camera>();
  }
};

TEST_F(Cameras, ViewportEdgesAndPointsBehind) {
  // An aspect of 2: with the 90 degree field, the view at depth 10 reaches 10 up and down and 20
  // to each side. The last case lies at depth 20, where the reach is 20 and 40, so x is 0.5 + 10 /
  // 80 = 0.625 and y is 0.5 + 5 / 40 = 0.625.
  Screen::SetSize(1000, 500);
  Camera& cam = MakeCamera("MainCamera");
  cam.fieldOfView = 90.0f;  // tan(45°) = 1: the view's half height equals the depth
  cam.transform().SetPosition({0, 0, -10});
  struct Case {
    Vector3 world, viewport;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0.5f, 0.5f, 10}}, {{0, 10, 0}, {0.5f, 1, 10}},  {{0, -10, 0}, {0.5f, 0, 10}},
      {{20, 0, 0}, {1, 0.5f, 10}},   {{-20, 0, 0}, {0, 0.5f, 10}}, {{10, 5, 10}, {0.625f, 0.625f, 20}},
  };
  for (const Case& c : cases) {
    Vector3 v = cam.WorldToViewportPoint(c.world);
    EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
    EXPECT_NEAR(v.z, c.viewport.z, 1e-4f);
    Vector3 s = cam.WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.viewport.x * 1000, 1e-2f);
    EXPECT_NEAR(s.y, c.viewport.y * 500, 1e-2f);
    // The z of a viewport point is its depth in front of the camera, and that depth is what lets
    // the point be turned back into the same world position.
    Vector3 back = cam.ViewportToWorldPoint(v);
    EXPECT_NEAR(Vector3::Distance(back, c.world), 0.0f, 1e-3f);
  }
  EXPECT_LT(cam.WorldToViewportPoint({0, 0, -20}).z, 0.0f) << "behind the camera";
}

TEST_F(Cameras, ViewportFollowsTheCameraTurning) {
  Camera& cam = MakeCamera("MainCamera");
  cam.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // looking along +x
  // The screen size is not set here, because the centre, the depth and the side a point falls on
  // do not depend on it.
  Vector3 v = cam.WorldToViewportPoint({5, 0, 0});
  EXPECT_NEAR(v.x, 0.5f, 1e-4f);
  EXPECT_NEAR(v.z, 5.0f, 1e-4f);
  EXPECT_GT(cam.WorldToViewportPoint({5, 0, -1}).x, 0.5f) << "-z is on the right when looking along +x";
}

// Framed for 9:16: a taller screen keeps the sideways field and sees more above and below; the
// framed shape and wider ones keep the authored angle exactly.
TEST_F(Cameras, ScreensNarrowerThanTheFramedShapeKeepItsSidewaysField) {
  Camera& cam = MakeCamera("MainCamera");
  cam.fieldOfView = 62.0f;
  cam.fitWidthBelowAspect = 9.0f / 16.0f;
  const float halfWidth = std::tan(31.0f * Mathf::Deg2Rad) * 9.0f / 16.0f;  // at depth 1
  struct Case {
    const char* name;
    int width, height;
    // Whether the vertical field must open beyond the authored angle.
    bool widened;
  };
  // 540x960 is exactly 9:16 and must not widen: only an aspect strictly below the framed one does.
  const Case cases[] = {
      {"framed 1080x1920", 1080, 1920, false}, {"framed 540x960", 540, 960, false},
      {"wide 1000x500", 1000, 500, false},     {"phone 1170x2532", 1170, 2532, true},
      {"tall 1080x2400", 1080, 2400, true},    {"very tall 400x1600", 400, 1600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetSize(c.width, c.height);
    if (!c.widened) {
      EXPECT_EQ(cam.verticalFieldOfView(), cam.fieldOfView) << "the authored angle, bit for bit";
      continue;
    }
    EXPECT_GT(cam.verticalFieldOfView(), cam.fieldOfView);
    // The framed shape's side edges are this screen's side edges, at any depth.
    for (float depth : {2.0f, 30.0f}) {
      EXPECT_NEAR(cam.WorldToViewportPoint({halfWidth * depth, 0, depth}).x, 1.0f, 1e-4f);
      EXPECT_NEAR(cam.WorldToViewportPoint({-halfWidth * depth, 0, depth}).x, 0.0f, 1e-4f);
      const Vector3 corner = cam.ViewportToWorldPoint({1, 1, depth});
      EXPECT_NEAR(corner.x, halfWidth * depth, 1e-3f);
      // The height follows from the fixed width: at 400x1600 and depth 1 the half width of about
      // 0.338 gives a half height of about 1.35, against 0.60 at the authored angle.
      EXPECT_NEAR(corner.y, halfWidth * depth * c.height / c.width, 1e-3f);
    }
  }
  cam.fitWidthBelowAspect = 0.0f;
  Screen::SetSize(1170, 2532);
  EXPECT_EQ(cam.verticalFieldOfView(), cam.fieldOfView) << "no framed shape: the vertical angle holds";
}

TEST_F(Cameras, MainIsTheFirstActiveCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  // Made first, so creation order alone would pick this camera; only the tag rules it out.
  MakeCamera("Untagged");
  Camera& first = MakeCamera("MainCamera");
  Camera& second = MakeCamera("MainCamera");
  EXPECT_EQ(Camera::main(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  // Destroyed at once, without a frame in between, so the next line already sees it gone. The
  // first camera is still disabled, which leaves none to choose.
  Object::DestroyImmediate(second.gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  first.SetEnabled(true);
  EXPECT_EQ(Camera::main(), &first);
}

}  // namespace
