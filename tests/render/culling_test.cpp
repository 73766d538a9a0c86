// What each pass leaves out: instances wholly outside its view, back faces that cannot show,
// and nothing else, in the draw list's own order.
#include "render/culling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/graphics.h"
#include "render/mesh_data.h"
#include "render/offscreen_renderer.h"
#include "render/scene_look.h"
#include "support/headless_game.h"

using namespace kb;
using render::ClipSide;
using render::PassKind;
using render::PassRun;

namespace {

// Checks which instances a render pass keeps, in which order, and how it draws them. A test places
// meshes before a camera at the origin, gathers the draw list, and passes its items and the
// combined view matrix to the culling code. SelectForPass answers with two linked lists: indexes
// into the draw list's items, and runs that each cover a stretch of those indexes. The mesh boxes
// are tested first because a box smaller than its mesh would drop things that should show.
TEST(MeshBounds, EveryBuiltInMeshLiesInsideItsBox) {
  for (const PrimitiveMesh mesh : {PrimitiveMesh::Cube, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                                   PrimitiveMesh::Cylinder, PrimitiveMesh::Plane}) {
    const Vector3 h = render::MeshHalfExtents(mesh);
    float reach[3] = {0, 0, 0};
    for (const render::Vertex& v : render::BuildPrimitive(mesh))
      for (int axis = 0; axis < 3; ++axis) reach[axis] = std::max(reach[axis], std::fabs(v.position[axis]));
    const float half[3] = {h.x, h.y, h.z};
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_LE(reach[axis], half[axis] + 1e-6f) << static_cast<int>(mesh) << " axis " << axis;
      EXPECT_GT(reach[axis], half[axis] - 1e-3f) << "a box larger than the mesh culls too little";
    }
  }
}

// The view comes out of the draw list, so Gather has to run after the scene changes and before
// ClipFromWorld is used. The scene belongs to the game, while the list keeps the result of the
// last Gather.
class PassSelection : public ::testing::Test {
 protected:
  test::HeadlessGame game;
  render::DrawList list;

  void SetUp() override { test::OffscreenRenderer::AddCamera({0, 0, 0}, 0); }  // looking along +z

  static MeshRenderer& Mesh(const std::string& name, PrimitiveMesh mesh, Vector3 at,
                            Vector3 scale = {1, 1, 1}, Color color = Color::white()) {
    return *test::OffscreenRenderer::AddMesh(name.c_str(), mesh, at, scale, color)
                .GetComponent<MeshRenderer>();
  }

  // The view matrix is applied first and the projection second, which with column vectors puts the
  // projection on the left.
  Matrix4x4 ClipFromWorld() const { return list.view().projection * list.view().viewMatrix; }

  // The side of the clip volume the one object in the scene lies on.
  ClipSide SideOfTheOnlyItem() {
    list.Gather(game.engine());
    if (list.items().size() != 1) {
      // ASSERT macros return without a value and cannot be used in a function that returns one, so
      // the failure is recorded by hand. The early return also keeps front() off an empty list.
      ADD_FAILURE() << list.items().size() << " items in the draw list";
      return ClipSide::Across;
    }
    const render::MeshItem& item = list.items().front();
    return render::Classify(ClipFromWorld(), item.instance, item.mesh);
  }
};

// Turns a side into words so that a failed comparison prints readable text. The last case leaves
// the switch and takes the return after it, so the function ends with a value on that path too.
const char* Name(ClipSide side) {
  switch (side) {
    case ClipSide::Outside:
      return "outside";
    case ClipSide::Beyond:
      return "beyond the near side";
    case ClipSide::Across:
      break;
  }
  return "across the near side";
}

struct SideCase {
  const char* name;
  PrimitiveMesh mesh;
  Vector3 at, scale;
  ClipSide side;
};

TEST_F(PassSelection, InstancesAreSortedByWhereTheyLieAgainstTheView) {
  // The wide cube shows why size matters: its centre is at x = -30 but half its length is 31, so
  // it reaches x = 1, in front of the camera.
  const SideCase cases[] = {
      {"ahead", PrimitiveMesh::Cube, {0, 0, 10}, {1, 1, 1}, ClipSide::Beyond},
      {"behind the camera", PrimitiveMesh::Sphere, {0.5f, 0, -5}, {1, 1, 1}, ClipSide::Outside},
      {"past the far side", PrimitiveMesh::Cube, {0.7f, 0, 3000}, {1, 1, 1}, ClipSide::Outside},
      {"far to the right", PrimitiveMesh::Capsule, {40, 0, 10}, {1, 1, 1}, ClipSide::Outside},
      // Its centre is well off screen, its long side reaches in: a centre test would lose it.
      {"wide, centre off screen", PrimitiveMesh::Cube, {-30, 0, 10.5f}, {62, 1, 1}, ClipSide::Beyond},
      {"around the camera", PrimitiveMesh::Cube, {0.01f, 0, 0.02f}, {4, 4, 4}, ClipSide::Across},
      {"through the near side", PrimitiveMesh::Cylinder, {0.2f, 0, 0.4f}, {1, 1, 1}, ClipSide::Across},
      {"ground below", PrimitiveMesh::Plane, {0.3f, -2, 20}, {20, 1, 60}, ClipSide::Across},
  };
  for (const SideCase& c : cases) {
    MeshRenderer& mesh = Mesh(c.name, c.mesh, c.at, c.scale);
    EXPECT_STREQ(Name(SideOfTheOnlyItem()), Name(c.side)) << c.name;
    // The object is switched off rather than destroyed, which is enough to leave it out of the
    // next Gather, so each case is judged alone.
    mesh.gameObject().SetActive(false);
  }
}

TEST_F(PassSelection, TheLitPassKeepsOrderAndSkipsOnlyBackFacesThatCannotShow) {
  Mesh("a", PrimitiveMesh::Cube, {-2, 0, 10});
  Mesh("behind", PrimitiveMesh::Cube, {0, 0, -10});
  Mesh("c", PrimitiveMesh::Cube, {2, 0, 10});
  Mesh("b", PrimitiveMesh::Cube, {0, 0, 0.2f});  // the near side cuts it: its inside may show
  // A negative scale on one axis reverses the winding of the faces, so dropping back faces as
  // usual would remove the ones that should be seen.
  Mesh("mirrored", PrimitiveMesh::Cube, {3, 0, 10}, {-1, 1, 1});
  Mesh("ground", PrimitiveMesh::Plane, {0, -1, 10}, {4, 1, 4});
  Mesh("glass", PrimitiveMesh::Sphere, {0, 1, 8}, {1, 1, 1}, {1, 1, 1, 0.5f});
  list.Gather(game.engine());
  std::vector<uint32_t> order;
  std::vector<PassRun> runs;
  render::SelectForPass(list, ClipFromWorld(), PassKind::Lit, order, runs);

  ASSERT_EQ(order.size(), 6u) << "all but the one behind the camera";
  // Strictly rising indexes prove two things at once: the list's order is kept and no instance is
  // chosen twice.
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << "the list's own order";
  std::string drawn;
  for (const PassRun& run : runs) {
    uint32_t covered = 0;
    // A run's first and count are positions in order, not in the item list, so the item is reached
    // through order[i]. That lets cubes a and c share one run although the skipped cube lies
    // between them.
    for (uint32_t i = run.first; i < run.first + run.count; ++i, ++covered) {
      const render::MeshItem& item = list.items()[order[i]];
      EXPECT_EQ(item.mesh, run.batch->mesh);
      EXPECT_GE(order[i], run.batch->first);
      EXPECT_LT(order[i], run.batch->first + run.batch->count);
    }
    // Each run becomes its instance count and a letter, c for back faces culled and b for both
    // sides drawn, so one string checks how the batches were split.
    drawn += std::to_string(covered) + (run.cullBackFaces ? "c " : "b ");
  }
  // Cubes a and c, one side (the one behind the camera between them left out); cubes b (cut by
  // the near side) and mirrored (its faces wind the other way), both sides; the ground, a plane,
  // both; the glass, blended, its near side only.
  EXPECT_EQ(drawn, "2c 2b 1b 1c ");
  EXPECT_TRUE(runs.back().batch->transparent);
}

// Small round meshes far off take the coarse cut; near ones, boxes and anything the near side
// cuts keep the fine one.
TEST_F(PassSelection, OnlySmallRoundMeshesInViewTakeTheCoarseCut) {
  struct DetailCase {
    const char* name;
    PrimitiveMesh mesh;
    Vector3 at, scale;
    bool coarse;
  };
  // Distance alone does not decide: the head and the big ball are both spheres at z = 40, but
  // scale 0.3 takes the coarse cut and scale 8 keeps the fine one.
  const DetailCase cases[] = {
      {"a head far off", PrimitiveMesh::Sphere, {0, 0, 40}, {0.3f, 0.3f, 0.3f}, true},
      {"a limb far off", PrimitiveMesh::Capsule, {1, 0, 40}, {0.2f, 0.4f, 0.2f}, true},
      {"a barrel far off", PrimitiveMesh::Cylinder, {-1, 0, 60}, {0.8f, 1.1f, 0.8f}, true},
      {"a head close up", PrimitiveMesh::Sphere, {0, 0, 3}, {0.3f, 0.3f, 0.3f}, false},
      {"a big ball far off", PrimitiveMesh::Sphere, {0, 0, 40}, {8, 8, 8}, false},
      {"a crate far off", PrimitiveMesh::Cube, {0, 0, 40}, {0.3f, 0.3f, 0.3f}, false},
      {"a ball the near side cuts", PrimitiveMesh::Sphere, {0.1f, 0, 0.4f}, {0.5f, 0.5f, 0.5f}, false},
  };
  for (const DetailCase& c : cases) {
    MeshRenderer& mesh = Mesh(c.name, c.mesh, c.at, c.scale);
    list.Gather(game.engine());
    std::vector<uint32_t> order;
    std::vector<PassRun> runs;
    render::SelectForPass(list, ClipFromWorld(), PassKind::Lit, order, runs);
    // With one object active there must be exactly one run, which also makes it valid to read
    // runs[0].
    ASSERT_EQ(runs.size(), 1u) << c.name;
    EXPECT_EQ(runs[0].coarse, c.coarse) << c.name;
    mesh.gameObject().SetActive(false);
  }
}

TEST_F(PassSelection, TheScreenShareIsTheLargerSideOfTheBoxOnScreen) {
  Mesh("ball", PrimitiveMesh::Sphere, {0, 0, 10});
  list.Gather(game.engine());
  const render::MeshItem& item = list.items().front();
  // The share is worked out before the second Gather, since that rebuilds the list the item
  // reference points into.
  const float near = render::ScreenShare(ClipFromWorld(), item.instance, item.mesh);
  Mesh("twice as far", PrimitiveMesh::Sphere, {0, 0, 20});
  list.Gather(game.engine());
  const render::MeshItem& far = list.items().back();
  const float halfAsLarge = render::ScreenShare(ClipFromWorld(), far.instance, far.mesh);
  EXPECT_GT(near, 0.0f);
  EXPECT_LT(near, 1.0f);
  // The ratio is only close to a half because the ball's box has depth: its nearer side gains more
  // from perspective at 10 units than at 20.
  EXPECT_NEAR(halfAsLarge / near, 0.5f, 0.05f) << "the share falls with the distance";
}

TEST_F(PassSelection, TheShadowPassTakesOnlyOpaqueCastersInItsOwnViewAfterTheLitOnes) {
  Mesh("caster", PrimitiveMesh::Cube, {0, 0, 10});
  Mesh("no shadow", PrimitiveMesh::Cube, {1, 0, 10}).castShadows = false;
  Mesh("glass", PrimitiveMesh::Sphere, {0, 1, 8}, {1, 1, 1}, {1, 1, 1, 0.5f});
  Mesh("behind the camera", PrimitiveMesh::Cube, {0, 0, -10});
  list.Gather(game.engine());
  std::vector<uint32_t> order;
  std::vector<PassRun> lit, shadow;
  // The same order vector serves both passes: the first call fills it and the second adds to its
  // end, so the lit pass's runs stay valid.
  render::SelectForPass(list, ClipFromWorld(), PassKind::Lit, order, lit);
  // Taken before the shadow pass adds its own, this count marks where the shadow instances begin.
  const size_t litCount = order.size();
  // A box that sees everything from above: the one behind the camera casts into it too.
  const Matrix4x4 fromAbove = render::Orthographic(-50, 50, -50, 50, -50, 50);
  render::SelectForPass(list, fromAbove, PassKind::Shadow, order, shadow);

  EXPECT_EQ(litCount, 3u);
  // The two added are the plain caster and the cube behind the camera. The glass and the cube with
  // shadows off are in the box's view as well, but cast nothing.
  ASSERT_EQ(order.size(), litCount + 2);
  uint32_t drawn = 0;
  for (const PassRun& run : shadow) {
    EXPECT_GE(run.first, litCount) << "the shadow pass's instances follow the lit pass's";
    EXPECT_TRUE(run.batch->castShadows && !run.batch->transparent);
    drawn += run.count;
  }
  EXPECT_EQ(drawn, 2u);
}

}  // namespace
