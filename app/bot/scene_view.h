#pragma once
// What the autoplay bot looks at after each frame: the scene as a player sees it on the screen.
// The gun (where it is, where its barrel points and which way a shot would throw it), the course
// ahead (the ground under the gun, the finish line and its multiplier blocks, the enemies and
// props the barrel points at), the camera, and the interface's buttons. Nothing here changes the
// game; the bot acts only through taps.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace kb::app {

enum class InSight {
  Nothing,
  Multiplier,  // a block of the finish line: a shot there ends the level
  Target,      // an enemy or a breakable prop
  Course,      // a platform or anything else
};

struct SceneView {
  bool hasGun = false;
  Vector3 gunPosition;
  Vector3 barrel;    // unit vector out of the muzzle
  Vector3 kick;      // unit vector: the way a shot's recoil force pushes the gun
  float height = 0;  // above the ground straight below; large when there is none
  bool overGround = false;
  InSight inSight = InSight::Nothing;
  float sightDistance = 0;
  int multiplierInSight = 0;  // the multiplier of the block in sight, 0 if none

  bool hasCourse = false;
  float finishZ = 0;  // where the multiplier stack stands
  float startZ = 0;

  float timeScale = 1;  // below 1: slow motion (the gun cannot fire)
  float gameTime = 0;
};

struct ButtonView {
  std::string name;
  Vector2 centre;  // screen pixels
};

// Reads the current scene; what lies below and along the barrel only when `alongTheBarrel` (and
// not in slow motion, when the gun cannot fire).
SceneView LookAtScene(bool alongTheBarrel = true);
// Where a tap lands on nothing but the game world, in screen pixels; none when the interface
// covers every candidate point.
std::optional<Vector2> FreeScreenPoint();
// Buttons a tap at their centre would press now (active, on top, on screen).
std::vector<ButtonView> TappableButtons();

}  // namespace kb::app
