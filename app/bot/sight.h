#pragma once
// Rays the bot looks along, against colliders taken as the boxes they fill in their own space.
// The bot looks, it does not ask the physics world (scene_view.cpp says why), so it tests each
// collider itself: most of them are far from a given ray, and a ball around each box in the
// world rules those out before the exact test, which has to carry the ray into the collider's
// own space (the inverse of its placement, worked out anew whenever the collider moved).
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace kb {
class Collider;
}

namespace kb::app {

// One collider as a look sees it.
struct SeenShape {
  const Collider* collider = nullptr;
  int layer = 0;
  Vector3 lo, hi;  // the box in the collider's own space
  // The ball in the world that holds the box; without one every ray goes to the exact test.
  bool bounded = false;
  Vector3 centre;
  float radius = 0;
  // How far the exact test's float rounding may carry a ray, per metre of the coordinates
  // involved: it grows with how far the placement is from a plain rotation and uniform scale.
  float slackPerMetre = 0;
  float size = 0;  // how large the placement's coordinates are, in metres
};

// The kinds of collider that fill a box.
enum class BoxKind { Unknown, None, Box, Capsule, Sphere };
BoxKind KindOf(const Collider& collider);
// The collider's box in its own space (`kind` being its kind); false when it fills none (a mesh).
bool LocalBox(const Collider& collider, BoxKind kind, Vector3& lo, Vector3& hi);
// The collider as it stands now: its box (LocalBox) and the ball around it; false without a box.
bool See(const Collider& collider, SeenShape& out);
// The ball again for a box already in `shape`, placed where the collider stands now.
void PlaceBall(SeenShape& shape);

// The segment from `origin` to `origin + direction * range`, with what every test of it against
// a ball needs worked out once.
struct SightRay {
  SightRay(Vector3 origin, Vector3 direction, float range);
  Vector3 origin, direction;
  float range = 0;
  bool measurable = false;  // a direction of some length, and a finite reach
  Vector3 along;            // unit
  float reach = 0;          // the segment's length
  float size = 0;           // how large its coordinates are, in metres
};

// False only when the exact test is sure to miss: the ray passes farther from the ball than the
// box reaches, with room to spare for rounding. Never false for a ray RayIntoBox would find
// entering the box.
bool MayMeet(const SeenShape& shape, const SightRay& ray);

// Where the ray first enters the box, as a distance along `direction * range` (in units of
// `direction`'s length); negative: it does not.
float RayIntoBox(const SeenShape& shape, const SightRay& ray);

// The colliders a look goes through, each with what the last look saw of it: its ball is taken
// again as long as neither its placement (the transform's change stamp) nor its box has changed.
class ShapeMemory {
 public:
  // The colliders to look at from now on, in this order; those kept from before (mostly the
  // same ones in the same order) keep what was seen of them.
  void Keep(const std::vector<Ref<Collider>>& colliders);
  // Appends the shapes of those still there, active, enabled and solid, where they stand now.
  void SeeWhereTheyStand(std::vector<SeenShape>& out);

 private:
  struct Remembered {
    Ref<Collider> collider;
    uint64_t placedAt = 0;
    BoxKind kind = BoxKind::Unknown;
    bool seen = false;
    SeenShape shape;
  };
  std::vector<Remembered> _known;
};

}  // namespace kb::app
