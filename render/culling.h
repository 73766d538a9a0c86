#pragma once
// Which of a frame's mesh instances a pass needs to draw, and where it may skip back faces.
// An instance whose box lies wholly outside one side of the pass's clip volume is clipped away
// by the GL anyway, and the back faces of a closed opaque mesh seen from outside are always
// hidden behind its front faces: leaving both out draws the same picture with far less work
// for the drawing thread (software GL sets up every triangle there). No GL here: checked
// headless.
#include <cstdint>
#include <vector>

#include "render/draw_list.h"

namespace kb::render {

// Where an instance's box lies against a clip volume (the GL's -w..w in x, y and z).
enum class ClipSide {
  Outside,  // wholly outside one side: nothing of it is drawn
  Beyond,   // some of it inside, all of it beyond the near side: the eye is outside it
  Across,   // it reaches the near side (the eye may be inside it)
};

// The box the built-in mesh fills in its own space (the meshes are centred on the origin).
Vector3 MeshHalfExtents(PrimitiveMesh mesh);
// `clipFromWorld` takes world positions to clip space; the instance's model matrix takes the
// mesh to the world.
ClipSide Classify(const Matrix4x4& clipFromWorld, const MeshInstance& instance, PrimitiveMesh mesh);

// The largest share of the screen's width or height that the instance's box covers (1: all of
// it), for an instance wholly beyond the near side (ClipSide::Beyond).
float ScreenShare(const Matrix4x4& clipFromWorld, const MeshInstance& instance, PrimitiveMesh mesh);

// Below this share of the screen a round mesh (sphere, capsule, cylinder) is drawn with the
// coarse cut the shadow map uses: at a few dozen pixels across, its outline moves by less than
// a pixel, and it costs the drawing thread less than half the triangles.
inline constexpr float kCoarseBelowShare = 0.04f;

// One draw of a pass: `count` instances of one batch, from `first` of the pass order.
struct PassRun {
  const Batch* batch;
  uint32_t first;
  uint32_t count;
  bool cullBackFaces;
  bool coarse = false;  // drawn with the coarse cut of its mesh
};

enum class PassKind {
  Lit,     // every batch; back faces of opaque closed meshes seen from outside are skipped, and
           // small round meshes take their coarse cut
  Shadow,  // opaque shadow casters only; the pass chooses its own face culling
};

// Appends the pass's instances (indexes into DrawList::items, in the list's own order) to
// `order`, so that several passes share one upload, and replaces `runs` with the pass's draws.
void SelectForPass(const DrawList& list, const Matrix4x4& clipFromWorld, PassKind kind,
                   std::vector<uint32_t>& order, std::vector<PassRun>& runs);

}  // namespace kb::render
