// Joints on Bullet's hinge and cone-twist constraints, kept in step with the bodies they hold:
// a constraint exists only while both of its bodies are in Bullet's world.
#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/physics/world_impl.h"

namespace kb {

using physics_detail::CurrentWorld;
using physics_detail::ExistingWorld;

KB_REGISTER(Joint, s) {
  s.Field("connectedBody", &Joint::connectedBody);
  s.Field("anchor", &Joint::anchor);
  s.Field("axis", &Joint::axis);
  s.Field("enableCollision", &Joint::enableCollision);
}

KB_REGISTER_AS(HingeJoint, Joint, s) {
  s.Field("useLimits", &HingeJoint::useLimits);
  s.Field("minAngle", &HingeJoint::minAngle);
  s.Field("maxAngle", &HingeJoint::maxAngle);
}

KB_REGISTER_AS(ConeTwistJoint, Joint, s) {
  s.Field("swingAxis", &ConeTwistJoint::swingAxis);
  s.Field("swingSpan1", &ConeTwistJoint::swingSpan1);
  s.Field("swingSpan2", &ConeTwistJoint::swingSpan2);
  s.Field("twistSpan", &ConeTwistJoint::twistSpan);
}

Joint::~Joint() {
  // OnDisable leaves `_slot` null, as does the world's own destructor, so a joint disabled earlier
  // or outliving its world does nothing here.
  if (_slot) _slot->world->RemoveJoint(*this);
}

void Joint::OnEnable() {
  // Only records the joint: the constraint is made by SyncJoints in a later step, so isActive() is
  // still false right after enabling.
  CurrentWorld().AddJoint(*this);
}

void Joint::OnDisable() {
  if (_slot) _slot->world->RemoveJoint(*this);
}

bool Joint::isActive() const {
  return _slot && _slot->constraint;
}

namespace physics_detail {

namespace {

constexpr float kDegToRad = 0.017453292f;

btTransform FrameOf(const Transform& t) {
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

btVector3 Normalised(btVector3 v, btVector3 fallback) {
  // The threshold is on the squared length: a vector no longer than 1e-6 counts as zero and gives
  // the fallback.
  return v.length2() > 1e-12f ? v.normalized() : fallback;
}

btVector3 PerpendicularTo(const btVector3& n) {
  btVector3 p, q;
  btPlaneSpace1(n, p, q);
  return p;
}

// A right-handed basis whose column `primary` is `main` and whose next column lies towards
// `hint` (any hint not along `main` will do).
btMatrix3x3 BasisAlong(btVector3 main, btVector3 hint, int primary) {
  main = Normalised(main, btVector3(1, 0, 0));
  // Takes out the part of the hint along `main`: main (1,0,0) with hint (1,1,0) leaves (0,1,0),
  // and the third axis is then (0,0,1).
  btVector3 second = hint - main * main.dot(hint);
  // A zero hint, or one along `main`, leaves almost nothing to normalize, so any perpendicular
  // serves.
  if (second.length2() < 1e-8f) second = PerpendicularTo(main);
  second.normalize();
  btVector3 third = main.cross(second);
  btVector3 cols[3];
  cols[primary] = main;
  // Going round the columns in a cycle keeps the basis right-handed: with primary 2, main is z,
  // second is x and third is y.
  cols[(primary + 1) % 3] = second;
  cols[(primary + 2) % 3] = third;
  // Bullet's constructor takes the elements row by row, hence the x parts of all three columns
  // first.
  return btMatrix3x3(cols[0].x(), cols[1].x(), cols[2].x(), cols[0].y(), cols[1].y(), cols[2].y(),
                     cols[0].z(), cols[1].z(), cols[2].z());
}

}  // namespace

void WorldImpl::AddJoint(Joint& j) {
  if (j._slot) return;
  Disturb();
  auto slot = std::make_unique<JointSlot>();
  slot->world = this;
  slot->component = &j;
  slot->index = joints.size();
  j._slot = slot.get();
  joints.push_back(std::move(slot));
}

void WorldImpl::RemoveJoint(Joint& j) {
  JointSlot* slot = j._slot;
  if (!slot) return;
  Disturb();
  // The constraint must leave Bullet's world before the slot that owns it is destroyed by pop_back
  // below.
  DropJoint(*slot);
  j._slot = nullptr;
  const size_t i = slot->index;
  // The last joint fills the gap and takes over its index; for the last joint itself this swap
  // changes nothing.
  std::swap(joints[i], joints.back());
  joints[i]->index = i;
  joints.pop_back();
}

void WorldImpl::DropJoint(JointSlot& slot) {
  if (!slot.constraint) return;
  world.removeConstraint(slot.constraint.get());
  slot.constraint.reset();
  slot.a = slot.b = nullptr;
}

void WorldImpl::DropJointsOf(const btRigidBody* body) {
  // A joint held to the world has a null `b`, so a null body would otherwise match every such
  // joint.
  if (!body) return;
  for (auto& j : joints)
    if (j->constraint && (j->a == body || j->b == body)) DropJoint(*j);
}

void WorldImpl::SyncJoints() {
  for (auto& j : joints) {
    if (j->constraint) continue;  // dropped whenever one of its bodies leaves the world
    const Joint& joint = *j->component;
    // A joint that could not be built is tried again only once bodyEpoch or its connected side has
    // changed. One that was built and then dropped has `waiting` false, so it is tried at the next
    // sync.
    if (j->waiting && j->waitEpoch == bodyEpoch && j->waitConnected == joint.connectedBody.GetObject() &&
        j->waitToWorld == joint.connectedBody.IsMissing())
      continue;
    j->waiting = !BuildJoint(*j);
    j->waitEpoch = bodyEpoch;
    j->waitConnected = joint.connectedBody.GetObject();
    j->waitToWorld = joint.connectedBody.IsMissing();
  }
}

bool WorldImpl::BuildJoint(JointSlot& slot) {
  Joint& joint = *slot.component;
  auto SlotOf = [](const Rigidbody* rb) { return rb ? rb->_slot : nullptr; };
  BodySlot* a = SlotOf(joint.GetComponent<Rigidbody>());
  if (!a || !a->body || !a->inWorld) return false;
  const bool toWorld = joint.connectedBody.IsMissing();
  BodySlot* b = toWorld ? nullptr : SlotOf(joint.connectedBody.Get());
  // The connected body must be in the world too, and a body cannot be joined to itself.
  if (!toWorld && (!b || !b->body || !b->inWorld || b == a)) return false;
  const Transform& ta = a->component->transform();
  // Measured before the kinematic test below, so the rest pose is that of the first time both
  // bodies are in, even if the joint then waits. DropJoint keeps these frames for a rebuild;
  // disabling the joint discards them with its slot.
  if (!slot.framesKnown) {
    const Transform& own = joint.transform();
    const btVector3 worldAxis = Normalised(ToBt(own.TransformDirection(joint.axis)), btVector3(1, 0, 0));
    btMatrix3x3 basis;
    if (auto* cone = dynamic_cast<ConeTwistJoint*>(&joint))
      basis = BasisAlong(worldAxis, ToBt(own.TransformDirection(cone->swingAxis)), 0);
    else
      basis = BasisAlong(worldAxis, PerpendicularTo(worldAxis), 2);  // a hinge turns about z
    const btTransform frame(basis, ToBt(own.TransformPoint(joint.anchor)));
    // The same world frame seen from each side: with unturned bodies at (2,0,0) and (2,3,0) and
    // the anchor at (2,1,0), the origins are (0,1,0) in A and (0,-2,0) in B.
    slot.restA = FrameOf(ta).inverse() * frame;
    slot.restB = b ? FrameOf(b->component->transform()).inverse() * frame : frame;
    slot.framesKnown = true;
  }
  // Between two kinematic bodies there is nothing to solve: the joint waits.
  if (a->kinematic && (!b || b->kinematic)) return false;
  // Bullet's frames are in each body's centre-of-mass frame.
  const btTransform inA = a->CentreInverse() * slot.restA;
  const btTransform inB = b ? b->CentreInverse() * slot.restB : slot.restB;

  // The world side is Bullet's fixed body, whose frame is the world's.
  btRigidBody& other = b ? *b->body : btTypedConstraint::getFixedBody();
  std::unique_ptr<btTypedConstraint> made;
  if (auto* hinge = dynamic_cast<HingeJoint*>(&joint)) {
    auto h = std::make_unique<btHingeConstraint>(*a->body, other, inA, inB);
    // Limits are fields in degrees and Bullet wants radians: 90 becomes about 1.571. Without
    // `useLimits` no limit is set and the hinge turns freely.
    if (hinge->useLimits) h->setLimit(hinge->minAngle * kDegToRad, hinge->maxAngle * kDegToRad);
    made = std::move(h);
  } else if (auto* cone = dynamic_cast<ConeTwistJoint*>(&joint)) {
    auto c = std::make_unique<btConeTwistConstraint>(*a->body, other, inA, inB);
    c->setLimit(cone->swingSpan1 * kDegToRad, cone->swingSpan2 * kDegToRad, cone->twistSpan * kDegToRad);
    made = std::move(c);
  } else {
    return false;
  }
  // Bullet's flag asks whether to disable collisions between the two bodies, the opposite of
  // `enableCollision`.
  world.addConstraint(made.get(), !joint.enableCollision);
  slot.constraint = std::move(made);
  // Kept so that DropJointsOf can find this joint when either body leaves.
  slot.a = a->body.get();
  slot.b = b ? b->body.get() : nullptr;
  Disturb();
  // A sleeping body would not respond to the new constraint until something else woke it.
  a->body->activate();
  if (b) b->body->activate();
  return true;
}

}  // namespace physics_detail
}  // namespace kb
