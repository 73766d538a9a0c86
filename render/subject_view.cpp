#include "render/subject_view.h"

#include <algorithm>
#include <cmath>

#include "render/culling.h"

namespace kb::render {
namespace {

// The segment stops short of the subject by this much: what the subject rests on or touches is
// not in front of it.
constexpr float kClearance = 0.6f;
// Below-ground candidates narrower than this are debris and bullets, not a surface to shade.
constexpr float kSmallestGround = 0.4f;

Vector3 Column(const MeshItem& item, int c) {
  const float* m = item.instance.model;
  return {m[c * 4 + 0], m[c * 4 + 1], m[c * 4 + 2]};
}

struct Box {
  Vector3 lo, hi;
};

// The world box around the item's mesh box.
Box WorldBox(const MeshItem& item) {
  const Vector3 h = MeshHalfExtents(item.mesh);
  const Vector3 c0 = Column(item, 0), c1 = Column(item, 1), c2 = Column(item, 2), centre = Column(item, 3);
  const Vector3 half{std::fabs(c0.x) * h.x + std::fabs(c1.x) * h.y + std::fabs(c2.x) * h.z,
                     std::fabs(c0.y) * h.x + std::fabs(c1.y) * h.y + std::fabs(c2.y) * h.z,
                     std::fabs(c0.z) * h.x + std::fabs(c1.z) * h.y + std::fabs(c2.z) * h.z};
  return {centre - half, centre + half};
}

// The slab test: does the segment a + t (b - a), t in 0..1, meet the box lo..hi?
bool SegmentMeetsBox(Vector3 a, Vector3 b, Vector3 lo, Vector3 hi) {
  const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
  const float low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
  float t0 = 0, t1 = 1;
  for (int axis = 0; axis < 3; ++axis) {
    const float d = to[axis] - from[axis];
    if (std::fabs(d) < 1e-7f) {
      if (from[axis] < low[axis] || from[axis] > high[axis]) return false;
      continue;
    }
    float enter = (low[axis] - from[axis]) / d, leave = (high[axis] - from[axis]) / d;
    if (enter > leave) std::swap(enter, leave);
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    if (t0 > t1) return false;
  }
  return true;
}

Matrix4x4 ModelOf(const MeshItem& item) {
  Matrix4x4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m.m[c][r] = item.instance.model[c * 4 + r];
  return m;
}

}  // namespace

bool SegmentCrossesItem(Vector3 a, Vector3 b, const MeshItem& item) {
  const Box world = WorldBox(item);
  if (!SegmentMeetsBox(a, b, world.lo, world.hi)) return false;
  // The world box of a turned block is loose: ask the block's own box too.
  const Matrix4x4 local = ModelOf(item).inverse();
  const Vector3 h = MeshHalfExtents(item.mesh);
  return SegmentMeetsBox(local.MultiplyPoint3x4(a), local.MultiplyPoint3x4(b), h * -1.0f, h);
}

void KeepSubjectInSight(std::vector<MeshItem>& items, const View& view, SubjectMarks& marks) {
  const Vector3 subject = marks.position;
  const Vector3 toSubject = subject - view.position;
  const float distance = toSubject.magnitude();
  const bool canFade = distance > kClearance;
  const Vector3 stop = canFade ? view.position + toSubject * ((distance - kClearance) / distance) : subject;
  float ground = -INFINITY;
  for (MeshItem& item : items) {
    if (item.subject) continue;
    if (canFade && !item.transparent && item.mesh != PrimitiveMesh::Plane &&
        SegmentCrossesItem(view.position, stop, item)) {
      item.transparent = true;
      item.faded = true;
      item.instance.color[3] *= kOccluderAlpha;
      ++marks.fadedItems;
      continue;
    }
    if (item.transparent) continue;
    const Box box = WorldBox(item);
    if (box.hi.y > subject.y || subject.x < box.lo.x || subject.x > box.hi.x || subject.z < box.lo.z ||
        subject.z > box.hi.z)
      continue;
    const bool plane = item.mesh == PrimitiveMesh::Plane;
    if (!plane && (box.hi.x - box.lo.x < kSmallestGround || box.hi.z - box.lo.z < kSmallestGround)) continue;
    ground = std::max(ground, box.hi.y);
  }
  if (ground > -INFINITY) {
    marks.hasGround = true;
    marks.groundY = ground;
  }
}

}  // namespace kb::render
