#pragma once
// Ray casts and world-wide physics settings, on the physics world of the current engine.
#include <limits>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace kb {

class Collider;
class GameObject;
class Rigidbody;

enum class QueryTriggerInteraction {
  UseGlobal,  // as Physics::queriesHitTriggers() says (true unless changed)
  Ignore,
  Collide,
};

struct RaycastHit {
  float distance = 0.0f;  // from the ray's origin
  Vector3 point;
  Vector3 normal;            // of the surface hit, facing the ray
  Ref<Collider> collider;    // the collider hit
  Ref<Rigidbody> rigidbody;  // the body that collider belongs to, if any
  // The collider's own object.
  GameObject* gameObject() const;
};

class Physics {
 public:
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // The nearest collider that the ray meets within maxDistance (Infinity: no limit) whose
  // object's layer is in the mask. The direction need not be normalised; a zero direction
  // hits nothing.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                      LayerMask layerMask = LayerMask::Everything(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                      LayerMask layerMask = LayerMask::Everything(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  // Starts as the project settings' gravity.
  static Vector3 gravity();
  static void SetGravity(Vector3 gravity);

  // Starts as the project settings' collision matrix.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace kb
