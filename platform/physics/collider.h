#pragma once
// Colliders: the shapes physics sees. A collider belongs to the nearest Rigidbody on its own
// object or above it (the body's shape is the compound of its colliders); without one it is
// static. The object's world scale applies to the shape. Disabled colliders and colliders on
// inactive objects are not in the world. The object's layer selects what it collides with
// (the collision matrix of the project settings) and which ray casts see it.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kb {

class Rigidbody;

namespace physics_detail {
struct ColliderSlot;
struct WorldImpl;
}  // namespace physics_detail

class Collider : public Component {
  KB_COMPONENT(Collider)

 public:
  ~Collider() override;

  // A trigger reports what overlaps it (trigger enter / exit) and stops nothing.
  bool isTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool isTrigger);
  // The body this collider moves with, if any.
  Rigidbody* attachedRigidbody() const;

 protected:
  Collider() = default;
  void OnEnable() override;
  void OnDisable() override;
  // The shape changed: the world rebuilds it before the next step or query.
  void ShapeChanged();

 private:
  friend struct PhysicsFields;
  friend struct physics_detail::WorldImpl;
  bool _isTrigger = false;
  physics_detail::ColliderSlot* _slot = nullptr;
  physics_detail::ColliderSlot* _parked = nullptr;  // kept by the world while disabled
};

class BoxCollider final : public Collider {
  KB_COMPONENT(BoxCollider)

 public:
  BoxCollider() = default;
  // Local space, before the object's scale.
  Vector3 size() const { return _size; }
  void SetSize(Vector3 size);
  Vector3 center() const { return _center; }
  void SetCenter(Vector3 center);

 private:
  friend struct PhysicsFields;
  Vector3 _size = Vector3::one();
  Vector3 _center;
};

class SphereCollider final : public Collider {
  KB_COMPONENT(SphereCollider)

 public:
  SphereCollider() = default;
  // Scaled by the largest axis of the object's scale.
  float radius() const { return _radius; }
  void SetRadius(float radius);
  Vector3 center() const { return _center; }
  void SetCenter(Vector3 center);

 private:
  friend struct PhysicsFields;
  float _radius = 0.5f;
  Vector3 _center;
};

class CapsuleCollider final : public Collider {
  KB_COMPONENT(CapsuleCollider)

 public:
  CapsuleCollider() = default;
  float radius() const { return _radius; }
  void SetRadius(float radius);
  // End to end, caps included; never less than twice the radius.
  float height() const { return _height; }
  void SetHeight(float height);
  // Axis of the capsule in local space: 0 = x, 1 = y, 2 = z.
  int direction() const { return _direction; }
  void SetDirection(int direction);
  Vector3 center() const { return _center; }
  void SetCenter(Vector3 center);

 private:
  friend struct PhysicsFields;
  float _radius = 0.5f;
  float _height = 2.0f;
  int _direction = 1;
  Vector3 _center;
};

// The convex hull of a set of local-space points: the object's mesh vertices as authored in
// `vertices`. With no points it is the unit cube around the origin (the default mesh).
// Only convex hulls are simulated; `convex` is kept for the data that asks for it.
class MeshCollider final : public Collider {
  KB_COMPONENT(MeshCollider)

 public:
  MeshCollider() = default;
  bool convex() const { return _convex; }
  void SetConvex(bool convex) { _convex = convex; }
  const std::vector<Vector3>& vertices() const { return _vertices; }
  void SetVertices(std::vector<Vector3> vertices);

 private:
  friend struct PhysicsFields;
  bool _convex = false;
  std::vector<Vector3> _vertices;
};

}  // namespace kb
