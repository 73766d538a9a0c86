#pragma once
// Bullet shapes for colliders, and the mass properties of a body made of them.
#include <vector>

#include "platform/physics/world_impl.h"

namespace kb::physics_detail {

// The collider's shape at the given world scale, centred on its own centre.
BuiltShape BuildShape(const Collider& collider, Vector3 scale);
// Room for the points a mesh shape is built from, set aside before play on this thread.
void ReserveShapeRoom();

// One solid collider as its body sees it: where its shape sits in the body object's frame.
struct SolidPart {
  const BuiltShape* shape = nullptr;
  btTransform placement;  // shape origin and axes in the body object's frame
};

struct MassProperties {
  btVector3 centerOfMass{0, 0, 0};  // in the body object's frame
  btVector3 unitInertia{1, 1, 1};   // diagonal, for a mass of 1, about the centre of mass
  // The whole tensor for a mass of 1 about the centre of mass, in the body object's frame.
  btMatrix3x3 unitTensor = btMatrix3x3::getIdentity();
};

// Volume-weighted centre and the summed inertia of the parts (diagonal terms only); with no
// volume at all, the origin and unit inertia.
MassProperties ComputeMassProperties(const std::vector<SolidPart>& parts);

}  // namespace kb::physics_detail
