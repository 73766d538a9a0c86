// The built-in meshes: the sizes the looks header promises, and every triangle facing out (the
// shadow pass culls by winding, so one inward triangle is a hole in a shadow).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "render/mesh_data.h"

using namespace kb;
using kb::render::Vertex;

namespace {

// The half sizes are measured from the origin, so a mesh is expected to span -half to +half on
// each axis. The roundness comes last so that a case can leave it out and get the default detail.
struct MeshCase {
  PrimitiveMesh mesh;
  const char* name;
  float halfX, halfY, halfZ;
  render::Roundness round{};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// MeshCase. Failures then show the name instead of raw bytes.
void PrintTo(const MeshCase& c, std::ostream* os) {
  *os << c.name;
}

class BuiltInMesh : public ::testing::TestWithParam<MeshCase> {};

TEST_P(BuiltInMesh, HasItsDocumentedSizeAndEveryTriangleFacesOut) {
  const MeshCase c = GetParam();
  const std::vector<Vertex> v = render::BuildPrimitive(c.mesh, c.round);
  ASSERT_FALSE(v.empty());
  // The triangle loop reads i + 1 and i + 2 without a bounds check and relies on this.
  ASSERT_EQ(v.size() % 3, 0u);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const Vertex& p : v)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p.position[k]);
      hi[k] = std::max(hi[k], p.position[k]);
    }
  const float half[3] = {c.halfX, c.halfY, c.halfZ};
  for (int k = 0; k < 3; ++k) {
    // For the plane, halfY is 0, so both ends must lie within 0.001 of zero: it has to be flat.
    EXPECT_NEAR(lo[k], -half[k], 1e-3f) << "axis " << k;
    EXPECT_NEAR(hi[k], half[k], 1e-3f) << "axis " << k;
  }
  for (size_t i = 0; i < v.size(); i += 3) {
    const float* a = v[i].position;
    const float* b = v[i + 1].position;
    const float* d = v[i + 2].position;
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    // The cross product of two edges points to the side the winding faces. Its length is twice the
    // triangle's area: two perpendicular edges of length 1 give 1, not 0.5.
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
    const float area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A collapsed triangle has a zero cross product, which has no direction to test below.
    ASSERT_GT(area, 1e-7f) << "triangle " << i / 3 << " is degenerate";
    // Winding agrees with the stored normals, and the normals point away from the centre.
    float withNormal = 0, outward = 0;
    for (int k = 0; k < 3; ++k) {
      withNormal += n[k] * (v[i].normal[k] + v[i + 1].normal[k] + v[i + 2].normal[k]);
      // The three corners add up to three times the triangle's centre, so a positive dot product
      // means that it faces away from the origin. This works because the closed shapes here are
      // convex around the origin.
      outward += n[k] * (a[k] + b[k] + d[k]);
    }
    ASSERT_GT(withNormal, 0) << "triangle " << i / 3 << " winds against its normals";
    // The plane passes through the origin, so its corners are at right angles to its normal and
    // the product is about 0 whichever way it faces.
    if (c.mesh != PrimitiveMesh::Plane) {
      ASSERT_GT(outward, 0) << "triangle " << i / 3 << " faces in";
    }
  }
}

// The last argument turns the case name into the test name. GoogleTest needs these to be unique
// and free of spaces, so the coarse variants have names of their own.
INSTANTIATE_TEST_SUITE_P(Primitives, BuiltInMesh,
                         ::testing::Values(MeshCase{PrimitiveMesh::Cube, "Cube", 0.5f, 0.5f, 0.5f},
                                           MeshCase{PrimitiveMesh::Sphere, "Sphere", 0.5f, 0.5f, 0.5f},
                                           MeshCase{PrimitiveMesh::Cylinder, "Cylinder", 0.5f, 0.5f, 0.5f},
                                           MeshCase{PrimitiveMesh::Capsule, "Capsule", 0.5f, 1.0f, 0.5f},
                                           MeshCase{PrimitiveMesh::Plane, "Plane", 0.5f, 0.0f, 0.5f},
                                           // The coarser cut the shadow map draws.
                                           MeshCase{PrimitiveMesh::Sphere, "ShadowSphere", 0.5f, 0.5f, 0.5f,
                                                    render::kCoarseRoundness},
                                           MeshCase{PrimitiveMesh::Cylinder, "ShadowCylinder", 0.5f, 0.5f,
                                                    0.5f, render::kCoarseRoundness},
                                           MeshCase{PrimitiveMesh::Capsule, "ShadowCapsule", 0.5f, 1.0f, 0.5f,
                                                    render::kCoarseRoundness}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

TEST(IndexedMesh, StoresEachVertexOnceAndGivesBackTheSameTriangles) {
  for (const PrimitiveMesh mesh : {PrimitiveMesh::Cube, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule}) {
    const std::vector<Vertex> triangles = render::BuildPrimitive(mesh);
    const render::IndexedMesh indexed = render::Index(triangles);
    ASSERT_EQ(indexed.indices.size(), triangles.size());
    EXPECT_LT(indexed.vertices.size(), triangles.size()) << "shared corners stored once";
    // Round surfaces share each corner among several triangles; a cube's faces keep their own.
    if (mesh != PrimitiveMesh::Cube) {
      // On average a stored vertex must serve more than three corners: 300 corners need fewer than
      // 100 vertices.
      EXPECT_LT(indexed.vertices.size() * 3, triangles.size());
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
      const Vertex& v = indexed.vertices.at(indexed.indices[i]);
      // Comparing bytes demands exact equality, so merging vertices that are merely close would
      // fail. Checking corner by corner also proves that the order, and with it the winding,
      // survives.
      ASSERT_EQ(std::memcmp(&v, &triangles[i], sizeof(Vertex)), 0) << "corner " << i;
    }
  }
}

}  // namespace
