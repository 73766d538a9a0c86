#include "render/culling.h"

#include <algorithm>
#include <cmath>

namespace kb::render {
namespace {

// Clip-space slack against rounding: the GL multiplies in another order than we do, so a box
// that only just touches a side counts as reaching it.
constexpr float kSlack = 1e-4f;

Matrix4x4 ModelMatrix(const MeshInstance& instance) {
  Matrix4x4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m.m[c][r] = instance.model[c * 4 + r];
  return m;
}

// A mirrored instance winds its faces the other way round on screen.
bool Mirrored(const MeshInstance& instance) {
  const float* m = instance.model;
  const Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
  return Vector3::Dot(c0, Vector3::Cross(c1, c2)) < 0;
}

}  // namespace

Vector3 MeshHalfExtents(PrimitiveMesh mesh) {
  switch (mesh) {
    case PrimitiveMesh::Cube:
    case PrimitiveMesh::Sphere:
    case PrimitiveMesh::Cylinder:
      return {0.5f, 0.5f, 0.5f};
    case PrimitiveMesh::Capsule:
      return {0.5f, 1.0f, 0.5f};
    case PrimitiveMesh::Plane:
      break;
  }
  return {0.5f, 0.0f, 0.5f};
}

namespace {

// The eight corners of the instance's box in clip space, worked out once for every question a
// pass asks of it.
struct ClipBox {
  float corners[8][4];
};

ClipBox CornersInClip(const Matrix4x4& clipFromWorld, const MeshInstance& instance, PrimitiveMesh mesh) {
  const Matrix4x4 m = clipFromWorld * ModelMatrix(instance);
  const Vector3 h = MeshHalfExtents(mesh);
  ClipBox box;
  for (int corner = 0; corner < 8; ++corner) {
    const float x = corner & 1 ? h.x : -h.x, y = corner & 2 ? h.y : -h.y, z = corner & 4 ? h.z : -h.z;
    for (int r = 0; r < 4; ++r)
      box.corners[corner][r] = m.m[0][r] * x + m.m[1][r] * y + m.m[2][r] * z + m.m[3][r];
  }
  return box;
}

ClipSide SideOf(const ClipBox& box) {
  // Corners outside each side (-x, +x, -y, +y, near, far), and whether any lies on or before
  // the near side.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  bool reachesNear = false;
  for (const auto& clip : box.corners) {
    const float w = clip[3], slack = kSlack * (std::fabs(w) + 1.0f);
    for (int axis = 0; axis < 3; ++axis) {
      if (clip[axis] + w < -slack) ++outside[axis * 2];
      if (clip[axis] - w > slack) ++outside[axis * 2 + 1];
    }
    if (clip[2] + w <= slack) reachesNear = true;
  }
  for (const int count : outside)
    if (count == 8) return ClipSide::Outside;
  return reachesNear ? ClipSide::Across : ClipSide::Beyond;
}

float ShareOf(const ClipBox& box) {
  float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  for (const auto& clip : box.corners) {
    if (clip[3] <= 0) return 1.0f;  // not wholly in front of the eye: as large as can be
    for (int axis = 0; axis < 2; ++axis) {
      const float ndc = clip[axis] / clip[3];
      lo[axis] = std::min(lo[axis], ndc);
      hi[axis] = std::max(hi[axis], ndc);
    }
  }
  // Normalised device coordinates span 2 across the screen.
  return std::max(hi[0] - lo[0], hi[1] - lo[1]) * 0.5f;
}

bool Round(PrimitiveMesh mesh) {
  return mesh == PrimitiveMesh::Sphere || mesh == PrimitiveMesh::Capsule || mesh == PrimitiveMesh::Cylinder;
}

}  // namespace

ClipSide Classify(const Matrix4x4& clipFromWorld, const MeshInstance& instance, PrimitiveMesh mesh) {
  return SideOf(CornersInClip(clipFromWorld, instance, mesh));
}

float ScreenShare(const Matrix4x4& clipFromWorld, const MeshInstance& instance, PrimitiveMesh mesh) {
  return ShareOf(CornersInClip(clipFromWorld, instance, mesh));
}

void SelectForPass(const DrawList& list, const Matrix4x4& clipFromWorld, PassKind kind,
                   std::vector<uint32_t>& order, std::vector<PassRun>& runs) {
  runs.clear();
  const std::vector<MeshItem>& items = list.items();
  for (const Batch& batch : list.batches()) {
    if (kind == PassKind::Shadow && (!batch.castShadows || (batch.transparent && !batch.faded))) continue;
    // Planes are one-sided and drawn from both sides; blended looks always show only their near
    // side (their back would tint what lies behind them twice).
    const bool closed = batch.mesh != PrimitiveMesh::Plane;
    for (uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
      const MeshInstance& instance = items[i].instance;
      const ClipBox box = CornersInClip(clipFromWorld, instance, batch.mesh);
      const ClipSide side = SideOf(box);
      if (side == ClipSide::Outside) continue;
      const bool cull = kind == PassKind::Lit &&
                        (batch.transparent || (closed && side == ClipSide::Beyond && !Mirrored(instance)));
      const bool coarse = kind == PassKind::Lit && Round(batch.mesh) && side == ClipSide::Beyond &&
                          ShareOf(box) < kCoarseBelowShare;
      if (runs.empty() || runs.back().batch != &batch || runs.back().cullBackFaces != cull ||
          runs.back().coarse != coarse)
        runs.push_back({&batch, static_cast<uint32_t>(order.size()), 0, cull, coarse});
      order.push_back(i);
      ++runs.back().count;
    }
  }
}

}  // namespace kb::render
