/*
 * Ties collider components to the physics world that simulates them. Enabling a collider adds it
 * to the current world and disabling removes it, while the shape setters store a value and then
 * only mark the shape as stale, leaving the rebuild to the world. A collider's world entry is
 * reached through _slot while it is in the world and through _parked while disabled, so both must
 * be considered wherever the shape changes or the collider dies.
 */
#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/world_impl.h"

namespace kb {

using physics_detail::CurrentWorld;

Collider::~Collider() {
  if (_slot) {
    _slot->world->ForgetCollider(*this);
  } else if (_parked) {
    _parked->world->ForgetCollider(*this);
  }
}

void Collider::OnEnable() {
  CurrentWorld().AddCollider(*this);
}

void Collider::OnDisable() {
  if (_slot) _slot->world->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  if (_slot) _slot->world->MarkColliderDirty(*_slot);
  if (_parked) _parked->dirty = true;  // built again when it comes back
}

void Collider::SetIsTrigger(bool isTrigger) {
  if (_isTrigger == isTrigger) return;
  _isTrigger = isTrigger;
  ShapeChanged();
}

// Without a slot no owner is recorded, so the parents are searched instead.
Rigidbody* Collider::attachedRigidbody() const {
  if (_slot) return _slot->owner ? _slot->owner->component : nullptr;
  return GetComponentInParent<Rigidbody>();
}

void BoxCollider::SetSize(Vector3 size) {
  _size = size;
  ShapeChanged();
}

void BoxCollider::SetCenter(Vector3 center) {
  _center = center;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  _radius = radius;
  ShapeChanged();
}

void SphereCollider::SetCenter(Vector3 center) {
  _center = center;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  _radius = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  _height = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
  // Out-of-range axes are pulled in: -1 becomes 0, 5 becomes 2.
  _direction = std::clamp(direction, 0, 2);
  ShapeChanged();
}

void CapsuleCollider::SetCenter(Vector3 center) {
  _center = center;
  ShapeChanged();
}

void MeshCollider::SetVertices(std::vector<Vector3> vertices) {
  _vertices = std::move(vertices);
  ShapeChanged();
}

}  // namespace kb
