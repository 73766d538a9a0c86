#pragma once
// Keeping the subject of the view (the gun) in sight and its height readable, on a frame's mesh
// items: what stands between the camera and the subject is blended thin (the camera itself
// never moves off its path for it), and the top of what lies right below the subject is found
// for its contact shadow and drop line. No GL here: checked headless.
#include <vector>

#include "render/draw_list.h"

namespace kb::render {

// How much of an occluder's colour still shows while it stands in front of the subject.
inline constexpr float kOccluderAlpha = 0.28f;

// `marks.position` is the subject's; fills in the ground below it and the faded count.
void KeepSubjectInSight(std::vector<MeshItem>& items, const View& view, SubjectMarks& marks);

// Whether the segment from `a` to `b` passes through the item's box.
bool SegmentCrossesItem(Vector3 a, Vector3 b, const MeshItem& item);

}  // namespace kb::render
