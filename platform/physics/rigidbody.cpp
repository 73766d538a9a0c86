/*
 * Keeps a body's settings, velocities and gathered forces in the component, and passes changes to
 * its slot in the physics world while it has one. Setters store the value first, so one made while
 * the body is out of the world is not lost. Velocity and pose getters read the Bullet body once it
 * is built and fall back on the stored velocity or the transform before that. Forces and move
 * targets only collect here until a physics step takes them, while velocities and teleports act at
 * once.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/kept_lists.h"
#include "platform/physics/world_impl.h"

namespace kb {

using physics_detail::BodySlot;
using physics_detail::CurrentWorld;
using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

// Bullet takes a mass of zero to mean a body that cannot move, so SetMass never lets it get that
// low.
constexpr float kMinMass = 1e-7f;

// A slot can exist before its Bullet body does, so having a slot is not enough to read a pose or
// velocity from Bullet.
bool Built(const BodySlot* slot) {
  return slot && slot->body;
}

// Bullet's frame sits at the centre of mass, and this steps back to the object's origin. With no
// rotation, a centre 1 above the origin and a Bullet body at height 5 give an object at height 4.
btTransform ObjectPose(const BodySlot& slot) {
  return slot.body->getWorldTransform() * slot.CentreInverse();
}

// Lists for the constraints of bodies made in reserved copies (bullets), with room for a few flags.
KeptLists<RigidbodyConstraints>& ConstraintLists() {
  // Never freed: bodies may still be made while the program's statics are torn down.
  static auto* lists = new KeptLists<RigidbodyConstraints>(256, 4);
  return *lists;
}

}  // namespace

Rigidbody::Rigidbody() {
  ConstraintLists().Take(_constraints);
}

void Rigidbody::SetAsideConstraintLists(size_t count) {
  ConstraintLists().SetAside(count);
}

Rigidbody::~Rigidbody() {
  // A disabled body may still have a record parked in its world, which must be dropped too. The
  // world comes from the record, as the current engine's world need not be the one that holds it.
  if (_slot) {
    _slot->world->ForgetBody(*this);
  } else if (_parked) {
    _parked->world->ForgetBody(*this);
  }
}

void Rigidbody::OnEnable() {
  CurrentWorld().AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (_slot) _slot->world->RemoveBody(*this);
}

void Rigidbody::SetMass(float mass) {
  // Zero, negative and NaN masses all end up as kMinMass; the order of the arguments is what
  // catches NaN.
  _mass = std::max(kMinMass, mass);
  if (_slot) _slot->world->ApplySettings(*_slot);
}

void Rigidbody::SetDrag(float drag) {
  _drag = std::max(0.0f, drag);
  if (_slot) {
    // The damping factor depends on the step length, which is not known here, so the change is
    // only flagged. A drag of 2 with a step of 0.02 scales the velocity by 0.96.
    _slot->dampingDirty = true;
    _slot->world->Attend(*_slot);
  }
}

void Rigidbody::SetAngularDrag(float angularDrag) {
  _angularDrag = std::max(0.0f, angularDrag);
  if (_slot) {
    _slot->dampingDirty = true;
    _slot->world->Attend(*_slot);
  }
}

void Rigidbody::SetUseGravity(bool useGravity) {
  _useGravity = useGravity;
  if (_slot) _slot->world->ApplySettings(*_slot);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
  // A real change puts the body back into the world, so setting the same value again must do
  // nothing.
  if (_isKinematic == isKinematic) return;
  _isKinematic = isKinematic;
  // What it may touch changes with it: the body goes back into the world afresh.
  if (_slot) _slot->world->MarkBodyDirty(*_slot);
}

void Rigidbody::SetInertiaTensorRotation(Quaternion rotation) {
  _inertiaTensorRotation = rotation;
  // Bullet stores inertia as three moments about the body's own axes, so turning those axes takes
  // more than ApplySettings.
  if (_slot) _slot->world->MarkBodyDirty(*_slot);
}

RigidbodyConstraints Rigidbody::constraints() const {
  int bits = 0;
  for (RigidbodyConstraints c : _constraints) bits |= static_cast<int>(c);
  return static_cast<RigidbodyConstraints>(bits);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  _constraints.clear();
  // Splits the set into single bits: FreezePosition is 14 and becomes the entries 2, 4 and 8,
  // which constraints() joins back into 14. Bits above FreezeRotationZ are dropped.
  for (int bit = 1; bit <= static_cast<int>(RigidbodyConstraints::FreezeRotationZ); bit <<= 1)
    if (static_cast<int>(constraints) & bit) _constraints.push_back(static_cast<RigidbodyConstraints>(bit));
  if (_slot) _slot->world->ApplySettings(*_slot);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  _collisionDetectionMode = mode;
  if (_slot) _slot->world->ApplySettings(*_slot);
}

Vector3 Rigidbody::velocity() const {
  // While the body is built, _velocity holds only the last value set by code, not the current one.
  if (!Built(_slot)) return _velocity;
  SettleVelocity(*_slot);
  return FromBt(_slot->body->getLinearVelocity());
}

void Rigidbody::SetVelocity(Vector3 velocity) {
  _velocity = velocity;
  if (!Built(_slot)) return;
  SettleVelocity(*_slot);  // its spin stays what Bullet worked out
  _slot->world->Disturb();
  _slot->body->setLinearVelocity(ToBt(velocity));
  // Setting a velocity does not wake a sleeping body in Bullet; without this call it would stay
  // where it is.
  _slot->body->activate();
}

Vector3 Rigidbody::angularVelocity() const {
  if (!Built(_slot)) return _angularVelocity;
  SettleVelocity(*_slot);
  return FromBt(_slot->body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(Vector3 angularVelocity) {
  _angularVelocity = angularVelocity;
  if (!Built(_slot)) return;
  SettleVelocity(*_slot);  // its velocity stays what Bullet worked out
  _slot->world->Disturb();
  _slot->body->setAngularVelocity(ToBt(angularVelocity));
  _slot->body->activate();
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  // Each mode has its own sum because mass and step length enter each differently. Two Force calls
  // of 10 on a mass of 2 add up to 20, and a step of 0.02 makes that a velocity change of 0.2.
  switch (mode) {
    case ForceMode::Force:
      _pendingForce += force;
      break;
    case ForceMode::Acceleration:
      _pendingAcceleration += force;
      break;
    case ForceMode::Impulse:
      _pendingImpulse += force;
      break;
    case ForceMode::VelocityChange:
      _pendingVelocityChange += force;
      break;
  }
  // Set even without a slot, so forces added while the body is out of the world are gathered too.
  _hasPending = true;
  if (_slot) _slot->world->Attend(*_slot);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      _pendingTorque += torque;
      break;
    case ForceMode::Acceleration:
      _pendingAngularAcceleration += torque;
      break;
    case ForceMode::Impulse:
      _pendingAngularImpulse += torque;
      break;
    case ForceMode::VelocityChange:
      _pendingAngularVelocityChange += torque;
      break;
  }
  _hasPending = true;
  if (_slot) _slot->world->Attend(*_slot);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  AddForce(force, mode);
  // The arm is measured from the centre of mass at the time of the call. A force of 10 along y,
  // applied 1 along x from the centre, adds a torque of 10 about z in the same mode.
  btVector3 arm = ToBt(position - worldCenterOfMass());
  AddTorque(FromBt(arm.cross(ToBt(force))), mode);
}

Vector3 Rigidbody::position() const {
  return Built(_slot) ? FromBt(ObjectPose(*_slot).getOrigin()) : transform().position();
}

Quaternion Rigidbody::rotation() const {
  return Built(_slot) ? FromBt(ObjectPose(*_slot).getRotation()) : transform().rotation();
}

void Rigidbody::SetPosition(Vector3 position) {
  transform().SetPosition(position);
  // SyncBodyPose is given no position, so the transform has to be set before it.
  if (_slot) _slot->world->SyncBodyPose(*_slot, true);
}

void Rigidbody::SetRotation(Quaternion rotation) {
  transform().SetRotation(rotation);
  if (_slot) _slot->world->SyncBodyPose(*_slot, true);
}

void Rigidbody::MovePosition(Vector3 position) {
  // The first move since the last target was taken fills in the other half with the current pose.
  // A later MoveRotation then keeps this position, and the two calls combine in either order.
  if (!_hasMoveTarget) _moveRotation = rotation();
  _movePosition = position;
  _hasMoveTarget = true;
  if (_slot) _slot->world->Attend(*_slot);
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  if (!_hasMoveTarget) _movePosition = position();
  _moveRotation = rotation;
  _hasMoveTarget = true;
  if (_slot) _slot->world->Attend(*_slot);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  // Before the body is built the object's origin stands in for the centre, and AddForceAtPosition
  // then measures its arm from there.
  return Built(_slot) ? FromBt(_slot->body->getWorldTransform().getOrigin()) : transform().position();
}

}  // namespace kb
