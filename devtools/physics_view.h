#pragma once
// The physics view (F2 with `kickback --dev`): what the physics world holds, as lines to draw
// over the game. Built fresh each frame the view is on, from the scene's colliders, the world's
// contacts of the last step and the gun's own probes; it reads the game and changes nothing.
//
//   PhysicsViewList list;
//   BuildPhysicsView(engine, list);   // one outline per enabled collider, the three gun rays
//   lines.Draw(list, camera);          // devtools/line_drawer.h
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace kb {
class Engine;
class Collider;
}  // namespace kb

namespace kb::devtools {

struct LineColor {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const LineColor&) const = default;
};

struct Segment {
  Vector3 from, to;
};

enum class OutlineShape { Box, Sphere, Capsule, Mesh };

// A collider as drawn: its shape's edges in world space. A mesh collider is drawn as the box
// around its points (the hull itself is Bullet's).
struct Outline {
  const Collider* collider = nullptr;
  OutlineShape shape = OutlineShape::Box;
  int layer = 0;
  bool trigger = false;
  bool sleeping = false;  // on a body at rest: drawn dimmed
  LineColor color;
  std::vector<Segment> segments;
};

enum class GunProbe { Height, StuckUp, Aim };

// One of the gun's queries, asked as the gun asks it when it fires, from where it is now.
struct GunRay {
  GunProbe probe = GunProbe::Height;
  Vector3 from, to;  // to: the hit point, or the end of the drawn length
  bool hit = false;
  LineColor color;
};

struct PhysicsViewList {
  std::vector<Outline> outlines;
  std::vector<Vector3> contacts;  // points of the last step's touching pairs
  std::vector<GunRay> rays;       // none without a gun in the scene
  void Clear();
};

// Colours: a layer's own, the triggers', the rays' and the contacts'.
LineColor LayerColor(int layer);
LineColor TriggerColor();
LineColor ContactColor();
LineColor ProbeColor(GunProbe probe);
const char* ProbeName(GunProbe probe);

// Refills `list` (its storage kept) from the running game.
void BuildPhysicsView(Engine& engine, PhysicsViewList& list);

}  // namespace kb::devtools
