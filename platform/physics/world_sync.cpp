// Keeping Bullet in step with the scene: structure (which colliders and bodies exist, their
// shapes, layers, owners) before each step and query, poses both ways around each step.
#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/physics/shapes.h"
#include "platform/physics/world_impl.h"

namespace kb::physics_detail {

namespace {

btTransform FrameOf(const Transform& t) {
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

btTransform Offset(const btVector3& v) {
  return btTransform(btQuaternion::getIdentity(), v);
}

int DepthOf(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

// Changes when any local scale or parent anywhere changes (both counts only grow).
uint64_t ScaleEpoch() {
  return Transform::scaleChanges() + Transform::ancestryChanges();
}

bool SamePlacement(const btTransform& a, const btTransform& b) {
  constexpr btScalar kTolerance = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > kTolerance * kTolerance) return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length2() > kTolerance * kTolerance) return false;
  return true;
}

bool IsIdentity(const btMatrix3x3& m) {
  return SamePlacement(btTransform(m), btTransform::getIdentity());
}

// Each step scales the velocity by max(0, 1 - drag * step); Bullet scales it by
// (1 - damping)^step, so this is the damping that does the same.
btScalar DampingFor(float drag, float step) {
  if (!(drag > 0.0f) || !(step > 0.0f)) return 0.0f;
  float keep = std::max(0.0f, 1.0f - drag * step);
  if (keep <= 0.0f) return 1.0f;
  return 1.0f - std::pow(keep, 1.0f / step);
}

// Authored data may say 0 (or less); Bullet would take that for a static body.
float MassOf(const Rigidbody& rb) {
  return std::max(1e-7f, rb.mass());
}

btVector3 FreeAxes(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
                   RigidbodyConstraints z) {
  return btVector3(HasFlag(c, x) ? 0.0f : 1.0f, HasFlag(c, y) ? 0.0f : 1.0f, HasFlag(c, z) ? 0.0f : 1.0f);
}

}  // namespace

BodySlot* WorldImpl::FindOwner(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->_slot) return rb->_slot;
  return nullptr;
}

btTransform WorldImpl::BodyFrame(const BodySlot& slot) const {
  return FrameOf(slot.component->transform());
}

ColliderSlot* WorldImpl::Resolve(const btCollisionObject* object, int childIndex) const {
  auto* tag = static_cast<const ProxyTag*>(object->getUserPointer());
  if (!tag) return nullptr;
  if (tag->collider) return tag->collider;
  const BodySlot& b = *tag->body;
  if (b.solids.empty()) return nullptr;
  if (!b.compound) return b.solids[0];
  if (childIndex < 0 || childIndex >= static_cast<int>(b.solids.size())) return nullptr;
  return b.solids[static_cast<size_t>(childIndex)];
}

void WorldImpl::GroupAndMask(const ColliderSlot& c, int& group, int& mask) const {
  group = static_cast<int>(1u << c.layer);
  mask = static_cast<int>(matrix.rows[c.layer]);
}

void WorldImpl::AddToWorld(ColliderSlot& c) {
  if (c.inWorld || !c.object) return;
  if (queueAdds) {
    addQueue.push_back(&c.tag);
    return;
  }
  int group, mask;
  GroupAndMask(c, group, mask);
  world.addCollisionObject(c.object.get(), group, mask);
  c.inWorld = true;
  c.tag.changedAt = steps;
  c.awakeLoose = c.object->isActive();
  awakeLoose += c.awakeLoose;
}

void WorldImpl::AddToWorld(BodySlot& b) {
  if (b.inWorld || !b.body) return;
  if (queueAdds) {
    addQueue.push_back(&b.tag);
    return;
  }
  uint32_t group = 0, mask = 0;
  for (const ColliderSlot* s : b.solids) {
    group |= 1u << s->layer;
    mask |= matrix.rows[s->layer];
  }
  world.addRigidBody(b.body.get(), static_cast<int>(group), static_cast<int>(mask));
  b.inWorld = true;
  b.tag.changedAt = steps;
  ++bodyEpoch;
  Attend(b);  // what waited while it was out (damping, forces, a move) is for the next step
}

void WorldImpl::RemoveFromWorld(ColliderSlot& c) {
  if (!c.inWorld) return;
  if (!c.trigger) WakeAround(*c.object);
  world.removeCollisionObject(c.object.get());
  c.inWorld = false;
  c.tag.changedAt = steps;
  awakeLoose -= c.awakeLoose;
  c.awakeLoose = false;
}

void WorldImpl::RemoveFromWorld(BodySlot& b) {
  if (!b.inWorld) return;
  DropJointsOf(b.body.get());
  WakeAround(*b.body);
  world.removeRigidBody(b.body.get());
  b.inWorld = false;
  b.tag.changedAt = steps;
  ++bodyEpoch;
}

// Only the colliders and bodies whose transforms moved (or whose objects changed layer) since
// the last sync are looked at, and the bodies that asked for attention, each in its list's
// order as a walk over all of them would meet it; the rest are as they were.
void WorldImpl::Sync() {
  if (ownershipDirty) SyncOwnership();
  moves.Take(movedScratch);
  if (!movedScratch.empty() || !attention.empty()) Disturb();
  // Where most things moved (an animated rig, a level in play) one walk over all is cheaper
  // than sorting out which.
  if (4 * (movedScratch.size() + attention.size()) > colliders.size() + bodies.size()) {
    for (auto& c : colliders) PollCollider(*c);
    if (anyDirty) SyncShapes();
    for (auto& b : bodies) SyncBodyPose(*b);
    if (bodiesUnsorted) SortBodies();
    return;
  }
  pollList.clear();
  poseList.clear();
  for (MoveWatcher* w : movedScratch) {
    ProxyTag* tag = static_cast<SlotWatcher*>(w)->tag;
    if (tag->collider)
      pollList.push_back(tag->collider);
    else
      poseList.push_back(tag->body);
  }
  std::sort(pollList.begin(), pollList.end(), [](auto* x, auto* y) { return x->index < y->index; });
  for (ColliderSlot* c : pollList) PollCollider(*c);
  if (anyDirty) SyncShapes();
  poseList.insert(poseList.end(), attention.begin(), attention.end());
  const uint64_t walk = ++walks;
  size_t kept = 0;
  for (BodySlot* b : poseList)
    if (b->offeredAt != walk) {
      b->offeredAt = walk;
      poseList[kept++] = b;
    }
  poseList.resize(kept);
  WalkBodies(poseList, walk, [&](BodySlot& b) { SyncBodyPose(b); });
  if (bodiesUnsorted) SortBodies();
}

void WorldImpl::SyncOwnership() {
  ownershipDirty = false;
  for (auto& c : colliders) {
    BodySlot* owner = FindOwner(*c->component);
    if (owner == c->owner) continue;
    if (c->owner) MarkBodyDirty(*c->owner);
    SetOwner(*c, owner);
    MarkColliderDirty(*c);
  }
}

// Changes that no setter reports: layer, scale, re-parenting, placement moved by game code.
void WorldImpl::PollCollider(ColliderSlot& c) {
  GameObject& go = c.component->gameObject();
  if (go.layer() != c.layer) MarkColliderDirty(c);
  const Transform& t = go.transform();
  uint64_t stamp = t.changeStamp();
  if (stamp == c.stamp) return;
  c.stamp = stamp;
  bool onOwnersObject = c.owner && &c.owner->component->gameObject() == &go;
  // The owner changes with the chain of parents, or with bodies made or gone (SyncOwnership
  // looks at every collider then).
  BodySlot* owner = c.owner;
  if (!onOwnersObject && c.ownerFoundAt != Transform::ancestryChanges()) {
    owner = FindOwner(*c.component);
    c.ownerFoundAt = Transform::ancestryChanges();
  }
  if (owner != c.owner) {
    if (c.owner) MarkBodyDirty(*c.owner);
    SetOwner(c, owner);
    MarkColliderDirty(c);
  }
  // The lossy scale follows the local scales up the chain of parents: compared again only
  // after a scale or a parent changed somewhere.
  if (c.scaleSeenAt != ScaleEpoch()) {
    c.scaleSeenAt = ScaleEpoch();
    if (!(t.lossyScale() == c.scale)) MarkColliderDirty(c);
  }
  if (c.dirty) return;
  if (c.owner && !c.trigger) {
    if (onOwnersObject) return;
    btTransform placement = BodyFrame(*c.owner).inverse() * FrameOf(t) * Offset(c.built.center);
    if (!SamePlacement(placement, c.placement)) MarkBodyDirty(*c.owner);
    return;
  }
  c.object->setWorldTransform(FrameOf(t) * Offset(c.built.center));
  c.tag.changedAt = steps;
  Disturb();
  if (c.inWorld) world.UpdateBounds(c.object.get());
}

void WorldImpl::SyncShapes() {
  Disturb();
  queueAdds = true;
  // Out of the world first: the old shapes go while being rebuilt.
  for (auto& c : colliders)
    if (c->dirty) {
      RemoveFromWorld(*c);
      if (c->owner) MarkBodyDirty(*c->owner);
    }
  for (auto& b : bodies)
    if (b->dirty) RemoveFromWorld(*b);
  for (auto& c : colliders)
    if (c->dirty) RebuildCollider(*c);
  // Each dirty body gathers its solid colliders again, in one pass over the colliders.
  for (auto& b : bodies)
    if (b->dirty) b->solids.clear();
  for (auto& c : colliders)
    if (c->owner && c->owner->dirty && !c->trigger) c->owner->solids.push_back(c.get());
  for (auto& b : bodies)
    if (b->dirty) RebuildBody(*b);
  anyDirty = false;
  AddQueued();
}

// Bullet's bounding-volume tree takes objects one at a time, each sent down to the leaf nearest
// it. Objects added in the order they lie along the course (as a level builds them) make the
// tree a chain as deep as their number, which every later addition walks: n² for a long
// course. Many at once go in a scrambled order instead, which keeps it about log n deep; the
// scramble follows their place in the queue, so the same scene is added the same way each run.
void WorldImpl::AddQueued() {
  queueAdds = false;
  constexpr size_t kKeptInOrder = 64;
  if (addQueue.size() > kKeptInOrder) {
    auto scramble = [](uint64_t x) {  // splitmix64's finaliser: a fixed permutation of 64-bit values
      x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
      x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
      return x ^ (x >> 31);
    };
    std::vector<std::pair<uint64_t, ProxyTag*>>& keyed = addOrder;
    keyed.clear();
    for (size_t i = 0; i < addQueue.size(); ++i) keyed.emplace_back(scramble(i), addQueue[i]);
    std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t i = 0; i < keyed.size(); ++i) addQueue[i] = keyed[i].second;
  }
  for (ProxyTag* t : addQueue) {
    if (t->body)
      AddToWorld(*t->body);
    else
      AddToWorld(*t->collider);
  }
  addQueue.clear();
}

void WorldImpl::RebuildCollider(ColliderSlot& c) {
  const Collider& comp = *c.component;
  const Transform& t = comp.transform();
  c.layer = std::clamp(comp.gameObject().layer(), 0, 31);
  c.trigger = comp.isTrigger();
  c.scale = t.lossyScale();
  c.stamp = t.changeStamp();
  c.built = BuildShape(comp, c.scale);
  c.built.shape->setUserIndex(c.layer);
  c.dirty = false;
  if (c.owner && !c.trigger) {
    if (c.object) ++objectsGone;
    c.object.reset();
    return;
  }
  if (!c.object) c.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.object;
  o.setCollisionShape(c.built.shape.get());
  o.setUserPointer(&c.tag);
  int flags = c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // A static collider is touched only by active objects; one moving with a body stays awake.
  o.forceActivationState(c.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  o.setWorldTransform(FrameOf(t) * Offset(c.built.center));
  AddToWorld(c);
}

void WorldImpl::RebuildBody(BodySlot& b) {
  Rigidbody& rb = *b.component;
  const Transform& t = rb.transform();
  std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->id < y->id; });

  btTransform frame = FrameOf(t), toBody = frame.inverse();
  std::vector<SolidPart>& parts = partsScratch;
  parts.clear();
  for (ColliderSlot* s : b.solids) {
    const Transform& st = s->component->transform();
    s->placement = &st == &t ? Offset(s->built.center) : toBody * FrameOf(st) * Offset(s->built.center);
    parts.push_back({&s->built, s->placement});
  }
  MassProperties mp = ComputeMassProperties(parts);
  b.SetCentre(mp.centerOfMass, ToBt(rb.inertiaTensorRotation()));
  // The moments about the authored axes: the tensor turned into them, its off-axis terms left out.
  const btMatrix3x3 axes(b.principal);
  const btMatrix3x3 turned = axes.transpose() * mp.unitTensor * axes;
  b.unitInertia = btVector3(turned[0][0], turned[1][1], turned[2][2]);
  const bool turnedAxes = !IsIdentity(axes);

  btCollisionShape* shape = &emptyShape;
  b.compound.reset();
  if (b.solids.size() == 1 && !turnedAxes && IsIdentity(b.solids[0]->placement.getBasis())) {
    shape = b.solids[0]->built.shape.get();
    b.SetCentre(b.solids[0]->placement.getOrigin(), b.principal);
  } else if (!b.solids.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (ColliderSlot* s : b.solids)
      b.compound->addChildShape(b.CentreInverse() * s->placement, s->built.shape.get());
    shape = b.compound.get();
  }

  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(MassOf(rb), nullptr, shape);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setLinearVelocity(ToBt(rb._velocity));
    b.body->setAngularVelocity(ToBt(rb._angularVelocity));
  } else {
    b.body->setCollisionShape(shape);
  }
  btRigidBody& body = *b.body;
  body.setUserPointer(&b.tag);
  b.kinematic = rb.isKinematic();
  ++bodyEpoch;
  ApplyActivation(b);
  btTransform pose = frame * b.CentreFrame();
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  SetPredictionSkipped(body, false);
  ApplySettings(b);
  b.stamp = t.changeStamp();
  b.depth = DepthOf(t);
  b.dirty = false;
  bodiesUnsorted = true;
  AddToWorld(b);
}

void WorldImpl::ApplySettings(BodySlot& b) {
  if (!b.body) return;
  Disturb();
  Rigidbody& rb = *b.component;
  btRigidBody& body = *b.body;
  SettleVelocity(b);  // a body made dynamic moves off with it
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic) {
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    body.setMassProps(MassOf(rb), b.unitInertia * MassOf(rb));
  }
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
  bool gravityOn = !b.kinematic && rb.useGravity();
  RigidbodyConstraints c = rb.constraints();
  using RC = RigidbodyConstraints;
  // Bullet's gyroscopic term works on the whole inertia and ignores frozen rotation axes: a body
  // allowed to turn about some axes only would slowly turn about the others too.
  constexpr int kGyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT |
                              BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                              BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  const bool turnsFreely = !HasFlag(c, RC::FreezeRotationX) && !HasFlag(c, RC::FreezeRotationY) &&
                           !HasFlag(c, RC::FreezeRotationZ);
  int bodyFlags = body.getFlags() & ~(BT_DISABLE_WORLD_GRAVITY | kGyroscopic);
  if (turnsFreely) bodyFlags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  body.setFlags(gravityOn ? bodyFlags : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(gravityOn ? ToBt(gravity) : btVector3(0, 0, 0));
  body.setLinearFactor(FreeAxes(c, RC::FreezePositionX, RC::FreezePositionY, RC::FreezePositionZ));
  body.setAngularFactor(FreeAxes(c, RC::FreezeRotationX, RC::FreezeRotationY, RC::FreezeRotationZ));
  float radius = 0.0f;
  if (rb.collisionDetectionMode() == CollisionDetectionMode::Continuous) {
    radius = BT_LARGE_FLOAT;
    for (const ColliderSlot* s : b.solids) radius = std::min(radius, s->built.innerRadius);
    if (b.solids.empty()) radius = 0.0f;
  }
  body.setCcdMotionThreshold(radius);
  body.setCcdSweptSphereRadius(radius);
  b.dampingDirty = true;
  Attend(b);
  body.activate();
}

// Game code moved the object (or asked for a move): kinematic bodies go there during the step
// with the velocity that takes them there; dynamic bodies are placed there.
void WorldImpl::SyncBodyPose(BodySlot& b, bool teleport) {
  if (!b.inWorld) return;
  Rigidbody& rb = *b.component;
  Transform& t = rb.transform();
  if (rb._hasMoveTarget) {
    rb._hasMoveTarget = false;
    t.SetPositionAndRotation(rb._movePosition, rb._moveRotation);
  }
  uint64_t stamp = t.changeStamp();
  if (stamp == b.stamp) return;
  b.stamp = stamp;
  Disturb();
  btTransform pose = FrameOf(t) * b.CentreFrame();
  b.body->setWorldTransform(pose);
  // Bullet's activate() leaves static and kinematic objects as they are (short of forcing).
  if (!b.body->isStaticOrKinematicObject()) b.body->activate();
  b.tag.changedAt = steps;
  if (!b.kinematic || teleport) {
    b.body->setInterpolationWorldTransform(pose);
    SetPredictionSkipped(*b.body, false);
  }
  boundsStale = true;
  // The depth changes only with the chain of parents.
  if (b.depthFoundAt != Transform::ancestryChanges()) {
    b.depthFoundAt = Transform::ancestryChanges();
    if (const int depth = DepthOf(t); depth != b.depth) {
      b.depth = depth;
      bodiesUnsorted = true;
    }
  }
}

// Visits `list` in the order of `bodies`, and with it every body a visit moves along (its
// transform listed on `moves` meanwhile) that lies beyond the walk, as one walk over all bodies
// would meet them: what a body's move carries along lies deeper, later in `bodies`. Each body
// once in walk `walk` (those in `list` are marked already).
template <class Visit>
void WorldImpl::WalkBodies(std::vector<BodySlot*>& list, uint64_t walk, Visit visit) {
  const auto byPlace = [](const BodySlot* x, const BodySlot* y) { return x->index < y->index; };
  const auto later = [](const BodySlot* x, const BodySlot* y) { return x->index > y->index; };
  std::sort(list.begin(), list.end(), byPlace);
  carried.clear();
  size_t scanned = moves.listedCount(), next = 0, at = 0;
  while (next < list.size() || !carried.empty()) {
    BodySlot* b;
    if (carried.empty() || (next < list.size() && list[next]->index < carried.front()->index)) {
      b = list[next++];
    } else {
      std::pop_heap(carried.begin(), carried.end(), later);
      b = carried.back();
      carried.pop_back();
    }
    at = b->index;
    visit(*b);
    for (; scanned < moves.listedCount(); ++scanned) {
      MoveWatcher* w = moves.listed(scanned);
      BodySlot* moved = w ? static_cast<SlotWatcher*>(w)->tag->body : nullptr;
      if (!moved || moved->index <= at || moved->offeredAt == walk) continue;
      moved->offeredAt = walk;
      carried.push_back(moved);
      std::push_heap(carried.begin(), carried.end(), later);
    }
  }
}

void WorldImpl::SortBodies() {
  std::sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) {
    return x->depth != y->depth ? x->depth < y->depth : x->id < y->id;
  });
  for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->index = i;
  bodiesUnsorted = false;
}

void WorldImpl::RefreshBounds() {
  if (!boundsStale) return;
  if (!bodies.empty()) Disturb();  // predictions caught up, bounds set again
  for (auto& b : bodies) {
    if (!b->inWorld) continue;
    // A dynamic body's bounds reach over its predicted pose too.
    if (PredictionSkipped(*b->body)) CatchUpPrediction(*b);
    world.UpdateBounds(b->body.get());
  }
  boundsStale = false;
}

void WorldImpl::ApplyPending(BodySlot& b, float step) {
  if (!b.inWorld) return;
  Rigidbody& rb = *b.component;
  btRigidBody& body = *b.body;
  if (b.dampingDirty || b.dampingStep != step) {
    body.setDamping(DampingFor(rb.drag(), step), DampingFor(rb.angularDrag(), step));
    b.dampingStep = step;
    b.dampingDirty = false;
  }
  if (!rb._hasPending) return;
  rb._hasPending = false;
  body.activate();
  if (!b.kinematic) {
    btVector3 force = ToBt(rb._pendingForce + rb._pendingAcceleration * MassOf(rb));
    if (!force.fuzzyZero()) body.applyCentralForce(force);
    body.applyCentralImpulse(ToBt(rb._pendingImpulse));
    body.setLinearVelocity(body.getLinearVelocity() +
                           ToBt(rb._pendingVelocityChange) * body.getLinearFactor());
    body.applyTorque(ToBt(rb._pendingTorque));
    body.applyTorqueImpulse(ToBt(rb._pendingAngularImpulse));
    btVector3 spin = ToBt(rb._pendingAngularAcceleration * step + rb._pendingAngularVelocityChange);
    body.setAngularVelocity(body.getAngularVelocity() + spin * body.getAngularFactor());
  }
  rb._pendingForce = rb._pendingAcceleration = rb._pendingImpulse = rb._pendingVelocityChange =
      Vector3::zero();
  rb._pendingTorque = rb._pendingAngularAcceleration = rb._pendingAngularImpulse = Vector3::zero();
  rb._pendingAngularVelocityChange = Vector3::zero();
}

// Parents first (bodies are sorted by depth). A body that slept through the step did not move,
// and its object is where Bullet has it unless a parent's write just moved it along. So only
// the bodies awake before or after the step are looked at, and those a write moves along (a
// write lists the transforms it moves, and what it moves lies deeper, later in `bodies`), in
// the order of `bodies`; every other one would not be written.
void WorldImpl::WriteBack() {
  writtenList.clear();
  const auto visit = [&](BodySlot& b) {
    if (b.kinematic) return;
    const bool asleepBefore = b.inWorld && b.tag.awakeAt != steps;
    const bool written = b.inWorld && !(asleepBefore && !b.body->isActive() &&
                                        b.component->transform().changeStamp() == b.stamp);
    if (!written) return;
    writtenList.push_back(&b);
    btTransform pose = b.body->getWorldTransform() * b.CentreInverse();
    b.component->transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
  };
  if (4 * awakeBefore.size() > bodies.size()) {  // most are awake (a level in play): one walk
    for (auto& b : bodies) {
      // Woken in the step after its prediction was skipped: the step worked out its pose anew.
      if (b->inWorld && b->body->isActive() && PredictionSkipped(*b->body))
        SetPredictionSkipped(*b->body, false);
      visit(*b);
    }
    NoteWrites();
    return;
  }
  // Kinematic bodies are never written: only the dynamic ones awake before or after the step.
  writeQueue.clear();
  const uint64_t walk = ++walks;
  for (BodySlot* b : awakeBefore)
    if (!b->kinematic && b->offeredAt != walk) {
      b->offeredAt = walk;
      writeQueue.push_back(b);
    }
  const auto& moving = world.movingBodies();
  for (int i = 0; i < moving.size(); ++i) {
    btRigidBody* body = moving[i];
    if (!body->isActive()) continue;
    // Woken in the step after its prediction was skipped: the step worked out its pose anew
    // (a body made kinematic since keeps no skipped prediction either).
    if (PredictionSkipped(*body)) SetPredictionSkipped(*body, false);
    auto* tag = static_cast<ProxyTag*>(body->getUserPointer());
    BodySlot* b = tag ? tag->body : nullptr;
    if (b && !b->kinematic && b->offeredAt != walk) {
      b->offeredAt = walk;
      writeQueue.push_back(b);
    }
  }
  if (4 * writeQueue.size() > bodies.size()) {  // most are awake: one walk over all is cheaper
    for (auto& b : bodies) visit(*b);
  } else {
    WalkBodies(writeQueue, walk, visit);
  }
  NoteWrites();
}

// Stamps after every write: a parent's write moves its children too.
void WorldImpl::NoteWrites() {
  for (BodySlot* b : writtenList) {
    b->stamp = b->component->transform().changeStamp();
    for (ColliderSlot* s : b->solids) s->stamp = s->component->transform().changeStamp();
  }
}

}  // namespace kb::physics_detail
