// Authored fields of the physics components, as scenes and templates give them.
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace kb {

// Single axes have one bit each and the combined names are their sums: FreezePosition is 2 + 4 + 8
// = 14, FreezeRotation is 16 + 32 + 64 = 112, FreezeAll is 14 + 112 = 126.
KB_ENUM(RigidbodyConstraints, {"None", 0}, {"FreezePositionX", 2}, {"FreezePositionY", 4},
        {"FreezePositionZ", 8}, {"FreezeRotationX", 16}, {"FreezeRotationY", 32}, {"FreezeRotationZ", 64},
        {"FreezePosition", 14}, {"FreezeRotation", 112}, {"FreezeAll", 126})

KB_ENUM(CollisionDetectionMode, {"Discrete", 0}, {"Continuous", 1})

// The components keep their authored values private behind setters that tell the world.
struct PhysicsFields {
  // The strings are the keys that authored data uses, so renaming one cuts off data written with
  // the old name. The pointers lead straight to the private members, not through the setters.
  static void Describe(Schema<Rigidbody>& s) {
    s.Field("mass", &Rigidbody::_mass);
    s.Field("drag", &Rigidbody::_drag);
    s.Field("angularDrag", &Rigidbody::_angularDrag);
    s.Field("useGravity", &Rigidbody::_useGravity);
    s.Field("isKinematic", &Rigidbody::_isKinematic);
    // A list, not a single value: constraints() ors its entries together, so FreezePosition with
    // FreezeRotationY gives 14 | 32 = 46.
    s.Field("constraints", &Rigidbody::_constraints);
    s.Field("collisionDetectionMode", &Rigidbody::_collisionDetectionMode);
    s.Field("inertiaTensorRotation", &Rigidbody::_inertiaTensorRotation);
  }
  static void Describe(Schema<Collider>& s) { s.Field("isTrigger", &Collider::_isTrigger); }
  static void Describe(Schema<BoxCollider>& s) {
    s.Field("size", &BoxCollider::_size);
    s.Field("center", &BoxCollider::_center);
  }
  static void Describe(Schema<SphereCollider>& s) {
    s.Field("radius", &SphereCollider::_radius);
    s.Field("center", &SphereCollider::_center);
  }
  static void Describe(Schema<CapsuleCollider>& s) {
    s.Field("radius", &CapsuleCollider::_radius);
    s.Field("height", &CapsuleCollider::_height);
    s.Field("direction", &CapsuleCollider::_direction);
    s.Field("center", &CapsuleCollider::_center);
  }
  static void Describe(Schema<MeshCollider>& s) {
    s.Field("convex", &MeshCollider::_convex);
    s.Field("vertices", &MeshCollider::_vertices);
  }
};

KB_REGISTER(Rigidbody, s) {
  PhysicsFields::Describe(s);
}
KB_REGISTER(Collider, s) {
  PhysicsFields::Describe(s);
}
// The second argument names the base type. isTrigger is described once, under Collider, so the
// Describe of each shape lists just the fields that the shape adds.
KB_REGISTER_AS(BoxCollider, Collider, s) {
  PhysicsFields::Describe(s);
}
KB_REGISTER_AS(SphereCollider, Collider, s) {
  PhysicsFields::Describe(s);
}
KB_REGISTER_AS(CapsuleCollider, Collider, s) {
  PhysicsFields::Describe(s);
}
KB_REGISTER_AS(MeshCollider, Collider, s) {
  PhysicsFields::Describe(s);
}

}  // namespace kb
