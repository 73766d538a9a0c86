#pragma once
// A rigid body: the object (and the colliders below it that have no nearer body) moves under
// physics. Dynamic bodies drive their transform; kinematic bodies follow it.
//
// Forces and impulses are gathered and take effect in the next physics step, after every
// FixedUpdate, so a FixedUpdate that reads or clamps the velocity sees it without them.
// Velocities set directly take effect at once.
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kb {

namespace physics_detail {
struct BodySlot;
struct WorldImpl;
}  // namespace physics_detail

enum class ForceMode {
  Force,           // newtons, acts through the next step: dv = F * step / mass
  Acceleration,    // m/s^2, acts through the next step, whatever the mass: dv = a * step
  Impulse,         // N*s, at the next step: dv = J / mass
  VelocityChange,  // m/s, at the next step: dv = value
};

// Axes are world axes. Values are bits; combine them with |.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
  FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
const EnumInfo& DescribeEnum(RigidbodyConstraints);
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class CollisionDetectionMode {
  Discrete,
  // Sweeps the body's motion each step so a small fast body cannot pass through thin walls.
  Continuous,
};
const EnumInfo& DescribeEnum(CollisionDetectionMode);

class Rigidbody final : public Component {
  KB_COMPONENT(Rigidbody)

 public:
  // A body made as part of a reserved copy (a bullet copied in play) takes a constraints list
  // set aside for it, so copying the template's list takes nothing from the heap.
  Rigidbody();
  ~Rigidbody() override;
  // Sets aside `count` more such lists, for bodies that play will copy.
  static void SetAsideConstraintLists(size_t count);

  float mass() const { return _mass; }
  void SetMass(float mass);
  // Linear damping per second: each step scales the velocity by max(0, 1 - drag * step).
  float drag() const { return _drag; }
  void SetDrag(float drag);
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float angularDrag);
  bool useGravity() const { return _useGravity; }
  void SetUseGravity(bool useGravity);
  bool isKinematic() const { return _isKinematic; }
  void SetIsKinematic(bool isKinematic);
  RigidbodyConstraints constraints() const;
  void SetConstraints(RigidbodyConstraints constraints);
  CollisionDetectionMode collisionDetectionMode() const { return _collisionDetectionMode; }
  // The axes of the body's inertia relative to its object (identity: the object's own axes).
  // The moments about them come from the colliders. Turned axes couple the axes of rotation: a
  // torque about one axis also turns the body about others, as with a lopsided object.
  Quaternion inertiaTensorRotation() const { return _inertiaTensorRotation; }
  void SetInertiaTensorRotation(Quaternion rotation);
  void SetCollisionDetectionMode(CollisionDetectionMode mode);

  // World space, at the centre of mass.
  Vector3 velocity() const;
  void SetVelocity(Vector3 velocity);
  // World space, radians per second.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 angularVelocity);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // Torque about the centre of mass, world space; Impulse gives dw = I^-1 * J.
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // A force at a world point: the force at the centre of mass plus the torque it makes.
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);

  // Placement of the body's object as physics sees it.
  Vector3 position() const;
  Quaternion rotation() const;
  // Places body and transform at once (a teleport; the velocity stays).
  void SetPosition(Vector3 position);
  void SetRotation(Quaternion rotation);
  // Moves there during the next step: a kinematic body gets the velocity that takes it there
  // and pushes what is in the way; a dynamic body is placed there.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);
  // The centre of mass (volume-weighted centre of the body's solid colliders), world space.
  Vector3 worldCenterOfMass() const;

  // A dynamic body at rest for two seconds sleeps: it stops moving and costs nothing until
  // something touches it or game code changes its motion or settings.
  bool IsSleeping() const;
  void WakeUp();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct PhysicsFields;
  friend struct physics_detail::WorldImpl;

  // Authored.
  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  std::vector<RigidbodyConstraints> _constraints;
  CollisionDetectionMode _collisionDetectionMode = CollisionDetectionMode::Discrete;
  Quaternion _inertiaTensorRotation;

  // Kept while the body is out of the world (inactive object, not yet stepped).
  Vector3 _velocity;
  Vector3 _angularVelocity;
  // Gathered until the next step.
  Vector3 _pendingForce, _pendingAcceleration, _pendingImpulse, _pendingVelocityChange;
  Vector3 _pendingTorque, _pendingAngularAcceleration, _pendingAngularImpulse, _pendingAngularVelocityChange;
  bool _hasPending = false;
  bool _hasMoveTarget = false;
  Vector3 _movePosition;
  Quaternion _moveRotation;

  physics_detail::BodySlot* _slot = nullptr;
  physics_detail::BodySlot* _parked = nullptr;  // kept by the world while disabled
};

}  // namespace kb
