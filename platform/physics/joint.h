#pragma once
// Joints: a rigid body held to another one (or to the world) at an anchor, the way a ragdoll's
// limbs hang together. A joint sits on the object of the body it holds; `connectedBody` is the
// other side, none for the world.
//
// The joint is built from the two objects' placement when both bodies are first in the world
// together, and keeps that relative placement as its rest pose for good. It is in force while
// both bodies are in the world and at least one of them is dynamic: between two kinematic limbs
// (a character animated, not yet a ragdoll) it waits. The two bodies do not collide with each
// other unless `enableCollision` says so. Fields are read when the joint is built; change them
// before the body first steps.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kb {

class Rigidbody;

namespace physics_detail {
struct JointSlot;
struct WorldImpl;
}  // namespace physics_detail

class Joint : public Component {
  KB_COMPONENT(Joint)

 public:
  ~Joint() override;

  Ref<Rigidbody> connectedBody;  // none: held to the world
  Vector3 anchor;                // where the two sides meet, in this object's local space
  Vector3 axis{1, 0, 0};         // the joint's main axis, in this object's local space
  bool enableCollision = false;

  // True while the joint holds its bodies in the world (both there, one dynamic).
  bool isActive() const;

 protected:
  Joint() = default;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct physics_detail::WorldImpl;
  physics_detail::JointSlot* _slot = nullptr;
};

// Turns about `axis` only; with `useLimits`, between minAngle and maxAngle degrees of the rest
// pose (the right-hand turn about the axis is positive).
class HingeJoint final : public Joint {
  KB_COMPONENT(HingeJoint)

 public:
  HingeJoint() = default;
  bool useLimits = false;
  float minAngle = 0.0f;
  float maxAngle = 0.0f;
};

// A ball joint for shoulders, hips and necks: the other side's `axis` swings within a cone round
// the rest direction (swingSpan1 degrees towards `swingAxis`, swingSpan2 degrees towards the
// third axis) and twists about it by at most twistSpan degrees either way.
class ConeTwistJoint final : public Joint {
  KB_COMPONENT(ConeTwistJoint)

 public:
  ConeTwistJoint() = default;
  Vector3 swingAxis{0, 1, 0};
  float swingSpan1 = 45.0f;
  float swingSpan2 = 45.0f;
  float twistSpan = 20.0f;
};

}  // namespace kb
