#pragma once
// Click to select: the object under a point of the screen, found as the player sees it, by a
// ray from the main camera through the point against the colliders.
#include "platform/engine/math.h"

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::devtools {

// `screenPoint` in the engine's screen pixels, (0, 0) at the bottom left. The object of the
// nearest solid collider the ray meets (triggers are passed through: they are wide volumes
// around what a level maker means to pick), or null when it meets none or there is no camera.
GameObject* PickObject(Engine& engine, Vector2 screenPoint);

}  // namespace kb::devtools
