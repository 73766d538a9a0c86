// The frame's draw list from a walk of the scene, without a window: what counts, how it is
// batched and ordered, which sun lights it.
#include "render/draw_list.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/graphics.h"
#include "support/headless_game.h"

using namespace kb;

namespace {

// Builds small scenes and checks what Gather turns them into: a flat list of mesh items, batches
// that cover stretches of it, and one sun. The fixture adds a tagged main camera, and Mesh makes
// an object with a single material whose colour and texture a test can vary. Gather reads the
// scene as it stands at the call, so tests make their changes first and call it again after more.
// The last test needs no scene and checks the normal matrix by geometry alone.
class DrawListWalk : public ::testing::Test {
 protected:
  test::HeadlessGame game;
  render::DrawList list;

  void SetUp() override {
    GameObject& camera = GameObject::Create("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
  }

  static MeshRenderer& Mesh(const char* name, PrimitiveMesh mesh, Vector3 at, Color color = Color::white(),
                            std::string texture = "") {
    GameObject& go = GameObject::Create(name);
    go.transform().SetPosition(at);
    MeshRenderer& r = go.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.materials = {Material{color, std::move(texture)}};
    return r;
  }
};

TEST_F(DrawListWalk, OnlyActiveObjectsWithEnabledVisibleLooksAreListedChildrenIncluded) {
  Mesh("shown", PrimitiveMesh::Cube, {0, 0, 5});
  Mesh("inactive", PrimitiveMesh::Cube, {0, 0, 5}).gameObject().SetActive(false);
  Mesh("disabled", PrimitiveMesh::Cube, {0, 0, 5}).SetEnabled(false);
  Mesh("invisible", PrimitiveMesh::Cube, {0, 0, 5}, {1, 1, 1, 0});
  // A renderer with an empty material list is left out, so the walk must not read a first material
  // without checking that there is one.
  Mesh("no material", PrimitiveMesh::Cube, {0, 0, 5}).materials.clear();
  MeshRenderer& parent = Mesh("parent", PrimitiveMesh::Sphere, {0, 0, 5});
  MeshRenderer& child = Mesh("child", PrimitiveMesh::Sphere, {0, 0, 0});
  child.transform().SetParent(&parent.transform(), false);
  // The parent stands at (0, 0, 5), so the child's local (1, 2, 3) becomes (1, 2, 8) in the world.
  child.transform().SetLocalPosition({1, 2, 3});
  MeshRenderer& underHidden = Mesh("under hidden", PrimitiveMesh::Sphere, {0, 0, 0});
  GameObject& hiddenParent = GameObject::Create("hidden parent");
  // This child stays active itself; only its parent is switched off, and that must hide it too.
  underHidden.transform().SetParent(&hiddenParent.transform(), false);
  hiddenParent.SetActive(false);
  list.Gather(game.engine());
  // The three are the shown cube, the parent and its child.
  ASSERT_EQ(list.items().size(), 3u);
  // The child's world position comes from its parent's placement.
  bool foundChild = false;
  // Elements 12 to 14 of the column-major matrix hold the translation. Comparing them exactly
  // works because small whole numbers have no rounding error in a float.
  for (const auto& item : list.items())
    if (item.instance.model[12] == 1 && item.instance.model[13] == 2 && item.instance.model[14] == 8)
      foundChild = true;
  EXPECT_TRUE(foundChild);
}

TEST_F(DrawListWalk, LikeMeshesShareOneBatchAndBlendedOnesComeLastFarthestFirst) {
  Mesh("a", PrimitiveMesh::Cube, {0, 0, 5});
  Mesh("b", PrimitiveMesh::Sphere, {0, 0, 5});
  Mesh("c", PrimitiveMesh::Cube, {1, 0, 5});
  Mesh("d", PrimitiveMesh::Cube, {2, 0, 5}, Color::white(), "textures/crate.png");
  // The nearer pane is made first, so drawing in order of creation would give the wrong order.
  // Blended surfaces need the far one drawn before the near one that covers it.
  Mesh("near glass", PrimitiveMesh::Cube, {0, 0, 3}, {1, 1, 1, 0.5f});
  Mesh("far glass", PrimitiveMesh::Cube, {0, 0, 30}, {1, 1, 1, 0.5f});
  Mesh("e", PrimitiveMesh::Cube, {3, 0, 5}, Color::white(), "textures/crate.png");
  list.Gather(game.engine());
  const auto& batches = list.batches();
  ASSERT_EQ(batches.size(), 4u);  // plain cubes, textured cubes, spheres, the glass panes
  int opaqueInstances = 0;
  // Only the last batch has a fixed place here; the order of the three opaque ones is left open,
  // and their instances are summed to a, b, c, d and e.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(batches[i].transparent);
    opaqueInstances += static_cast<int>(batches[i].count);
  }
  EXPECT_EQ(opaqueInstances, 5);
  ASSERT_TRUE(batches[3].transparent);
  ASSERT_EQ(batches[3].count, 2u);
  EXPECT_GT(list.items()[batches[3].first].viewDepth, list.items()[batches[3].first + 1].viewDepth);
}

TEST_F(DrawListWalk, TheFirstSunLightsTheSceneAlongItsForwardAxis) {
  list.Gather(game.engine());
  EXPECT_FALSE(list.sun().fromScene) << "a default sun without a light";
  GameObject& first = GameObject::Create("Sun");
  // Turning 90 degrees about x takes the forward axis from +z to -y, hence the expected direction
  // of -1 in y.
  first.transform().SetEulerAngles({90, 0, 0});  // pointing straight down
  first.AddComponent<Light>().intensity = 0.7f;
  // The second light is much stronger, so the 0.7 read back shows that the choice goes by order
  // and not by brightness.
  GameObject::Create("Second sun").AddComponent<Light>().intensity = 3;
  list.Gather(game.engine());
  EXPECT_TRUE(list.sun().fromScene);
  EXPECT_FLOAT_EQ(list.sun().intensity, 0.7f);
  EXPECT_NEAR(list.sun().direction.y, -1, 1e-5f);
}

TEST(NormalMatrix, KeepsNormalsPerpendicularUnderUnevenScaleAndOutwardWhenMirrored) {
  struct Case {
    const char* name;
    Vector3 scale;
  };
  for (const Case c : {Case{"uneven", {4, 1, 0.5f}}, Case{"mirrored", {-2, 1, 1}}}) {
    const Matrix4x4 model = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(20, 30, 40), c.scale);
    float n[9];
    // The result is nine floats in column order. Take the uneven scale (4, 1, 0.5) before
    // rotation: tangent (1, 1, 0) becomes (4, 1, 0). Scaling the normal (1, -1, 0) the same way
    // gives (4, -1, 0) and a dot product of 15, while dividing by the scale gives (0.25, -1, 0)
    // and 0.
    render::NormalMatrix(model, n);
    // A surface's tangent and its normal stay perpendicular after the transform.
    const Vector3 tangent{1, 1, 0}, normal{1, -1, 0};
    const Vector3 t = model.MultiplyVector(tangent);
    const Vector3 m{n[0] * normal.x + n[3] * normal.y + n[6] * normal.z,
                    n[1] * normal.x + n[4] * normal.y + n[7] * normal.z,
                    n[2] * normal.x + n[5] * normal.y + n[8] * normal.z};
    EXPECT_NEAR(Vector3::Dot(t.normalized(), m.normalized()), 0, 1e-5f) << c.name;
    // The +x face's normal points the way the face's centre moved from the object's centre.
    const Vector3 face = model.MultiplyPoint3x4({0.5f, 0, 0}) - model.MultiplyPoint3x4({0, 0, 0});
    // The first column is where the +x normal goes. Under the mirrored scale the face's centre
    // moves to 0.5 x -2 = -1 along the object's x axis, so a normal that lost the sign would point
    // inward and make the dot product negative.
    const Vector3 faceNormal{n[0], n[1], n[2]};
    EXPECT_GT(Vector3::Dot(face, faceNormal), 0) << c.name;
  }
}

}  // namespace
