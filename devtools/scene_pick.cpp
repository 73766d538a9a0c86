/*
 * Converts a screen point to viewport fractions, unprojects it through the main camera at the near
 * and far clip planes, and casts a physics ray along the line between the two.
 */
#include "devtools/scene_pick.h"

#include "platform/engine/camera.h"
#include "platform/engine/engine_core.h"
#include "platform/physics.h"

namespace kb::devtools {

GameObject* PickObject(Engine&, Vector2 screenPoint) {
  Camera* camera = Camera::main();
  // A zero width or height would put infinity or NaN into the divisions below.
  if (!camera || Screen::width() <= 0 || Screen::height() <= 0) return nullptr;
  const float vx = screenPoint.x / static_cast<float>(Screen::width());
  const float vy = screenPoint.y / static_cast<float>(Screen::height());
  const Vector3 origin = camera->ViewportToWorldPoint({vx, vy, camera->nearClipPlane});
  const Vector3 farther = camera->ViewportToWorldPoint({vx, vy, camera->farClipPlane});
  RaycastHit hit;
  if (!Physics::Raycast(origin, farther - origin, hit, Physics::Infinity, LayerMask::Everything(),
                        QueryTriggerInteraction::Ignore))
    return nullptr;
  return hit.gameObject();
}

}  // namespace kb::devtools
