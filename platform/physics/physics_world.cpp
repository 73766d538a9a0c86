#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cstdlib>

#include "platform/physics/bullet_heap.h"
#include "platform/physics/shapes.h"
#include "platform/physics/world_impl.h"

namespace kb {

using physics_detail::WorldImpl;

PhysicsWorld::PhysicsWorld(Engine& engine) : _impl(std::make_unique<WorldImpl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::PhysicsStep(float step) {
  _impl->Step(step);
}
int PhysicsWorld::bodyCount() const {
  return static_cast<int>(_impl->bodies.size());
}
int PhysicsWorld::colliderCount() const {
  return static_cast<int>(_impl->colliders.size());
}
uint64_t PhysicsWorld::stepCount() const {
  return _impl->steps;
}
size_t PhysicsWorld::keptRoomCount() const {
  return _impl->keptBodies + _impl->keptColliders;
}

void PhysicsWorld::ReserveRoom(size_t bodies, size_t colliders) {
  _impl->AddSpares(_impl->spareBodies, _impl->spareColliders, bodies, colliders);
  _impl->ReserveListRoom();
}

void PhysicsWorld::ReserveRoomFor(GameObject& object, size_t bodies, size_t colliders) {
  physics_detail::WorldImpl& w = *_impl;
  w.PruneKeptRoom();
  physics_detail::WorldImpl::KeptRoom* room = w.KeptRoomOf(object);
  if (!room) {
    w.DropKeptRoom(&object);  // an object gone that had the same address
    room = &w.keptRoom[&object];
    room->object = Ref<GameObject>(&object);
  }
  w.AddSpares(room->bodies, room->colliders, bodies, colliders);
  w.keptBodies += bodies;
  w.keptColliders += colliders;
  w.ReserveListRoom();
}

namespace physics_detail {

namespace {

// Bullet asks through plain function pointers whether two children of compound shapes may
// touch; the shapes carry their collider's layer as user index.
const LayerMatrix* g_childMatrix = nullptr;

bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  int la = a->getUserIndex(), lb = b->getUserIndex();
  if (!g_childMatrix || la < 0 || lb < 0 || la > 31 || lb > 31) return true;
  return g_childMatrix->Collides(la, lb);
}

ProxyTag* TagOf(const btBroadphaseProxy* proxy) {
  auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return object ? static_cast<ProxyTag*>(object->getUserPointer()) : nullptr;
}

struct SideKind {
  const BodySlot* body = nullptr;  // the body it moves with
  bool trigger = false;
  bool dynamic = false;
};

SideKind KindOf(const ProxyTag& tag) {
  SideKind k;
  if (tag.body) {
    k.body = tag.body;
    k.dynamic = !tag.body->kinematic;
  } else {
    k.body = tag.collider->owner;
    k.trigger = tag.collider->trigger;
  }
  return k;
}

const Transform& TransformOf(const ProxyTag& tag) {
  return tag.body ? tag.body->component->transform() : tag.collider->component->transform();
}

// A trigger volume does not report what hangs beneath it in the hierarchy. A character's sight
// volume holds all of its own limbs: telling each of them apart from the volume every step (a
// shape deep inside a box is the dearest test of the narrow phase) cost more than the rest of
// the step together, and nothing listens to a volume for its own parts.
bool BeneathTrigger(const ProxyTag& trigger, const ProxyTag& other) {
  return TransformOf(other).IsChildOf(TransformOf(trigger));
}

}  // namespace

// Layers first (group = the object's layer bits, mask = the layers they collide with); then
// what can touch: solid pairs need a dynamic body on one side, trigger pairs a body of any
// kind and nothing beneath the volume, and the colliders of one body never meet each other.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  ProxyTag* ta = TagOf(a);
  ProxyTag* tb = TagOf(b);
  if (!ta || !tb) return true;
  SideKind ka = KindOf(*ta), kb = KindOf(*tb);
  if (ka.body && ka.body == kb.body) return false;
  if (!ka.trigger && !kb.trigger) return ka.dynamic || kb.dynamic;
  if (!ka.body && !kb.body) return false;
  if (ka.trigger && BeneathTrigger(*ta, *tb)) return false;
  return !(kb.trigger && BeneathTrigger(*tb, *ta));
}

namespace {

// Bullet's pools of contact manifolds and pair algorithms are made whole with every world, and
// every page of them written at once (the free list runs through every element): 550 KB for
// 512 of each, where a level holds about 135 at a time. With one element each, Bullet takes
// them from its heap instead (bullet_heap.cpp), as it does past a full pool, and that heap
// backs only the pages in use and hands freed blocks out again. Play is the same either way.
btDefaultCollisionConstructionInfo CollisionPools() {
  constexpr int kPooled = 1;  // Bullet's pool cannot be made empty
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPooled;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPooled;
  // Every pooled element must hold any algorithm the dispatcher makes, the trigger pairs' too.
  info.m_customCollisionAlgorithmMaxElementSize = TriggerAlgorithmSize();
  return info;
}

}  // namespace

WorldImpl::WorldImpl(Engine& e)
    : engine(e),
      config(CollisionPools()),
      dispatcher(&config, *this),
      broadphase(&pairCache),
      world(&dispatcher, &broadphase, &solver, &config, changes),
      gravity(e.settings().gravity) {
  if (!BulletHeapInstalled()) std::abort();  // what the world builds must come from the pool
  pairCache.CountChangesIn(&changes);
  std::copy(std::begin(e.settings().collisionMatrix), std::end(e.settings().collisionMatrix), matrix.rows);
  world.setGravity(ToBt(gravity));
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders get their bounds refreshed when they move, not every step.
  world.setForceUpdateAllAabbs(false);
  g_childMatrix = &matrix;
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
  ReserveContactRoom();
  SetUpSleeping();
}

// Room for a busy level's contacts from the start: a course's first pile of broken pieces would
// otherwise grow these lists in the middle of play. They only ever grow beyond it.
void WorldImpl::ReserveContactRoom() {
  constexpr size_t kPairs = 256, kEvents = 64, kPointsPerPair = 4, kPointsPerCollision = 16;
  pairs.reserve(kPairs);
  nextPairs.reserve(kPairs);
  entries.reserve(kPairs * kPointsPerPair);
  freshEntries.reserve(kPairs * kPointsPerPair);
  pairSeen.reserve(kPairs);
  eventOrder.reserve(kEvents);
  events.resize(kEvents);
  for (PendingEvent& e : events) e.points.reserve(kPointsPerPair);
  toLo.contacts.reserve(kPointsPerCollision);
  toHi.contacts.reserve(kPointsPerCollision);
  ReserveDeliveryRoom();
  ReserveShapeRoom();
}

WorldImpl::~WorldImpl() {
  for (auto& j : joints) {
    DropJoint(*j);
    j->component->_slot = nullptr;
  }
  for (auto& b : bodies) {
    RemoveFromWorld(*b);
    moves.Unwatch(b->watcher);
    b->component->_slot = nullptr;
  }
  for (auto& c : colliders) {
    RemoveFromWorld(*c);
    moves.Unwatch(c->watcher);
    c->component->_slot = nullptr;
  }
  for (auto& b : parkedBodies) b->component->_parked = nullptr;
  for (auto& c : parkedColliders) c->component->_parked = nullptr;
  if (g_childMatrix == &matrix) {
    g_childMatrix = nullptr;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
  }
}

WorldImpl& CurrentWorld() {
  return PhysicsWorld::Current().impl();
}

namespace {

// Takes slot `index` out of a list kept unordered (the last one fills its place).
// A record set aside and never used, or a new one.
template <class Slot>
std::unique_ptr<Slot> FreshSlot(std::vector<std::unique_ptr<Slot>>& spares) {
  if (spares.empty()) return std::make_unique<Slot>();
  std::unique_ptr<Slot> slot = std::move(spares.back());
  spares.pop_back();
  return slot;
}

// Room kept for the object or one of its parents (the pool a copy is made in), else spare
// room, else new.
template <class Slot, class KeptList>
std::unique_ptr<Slot> SlotFor(WorldImpl& w, const GameObject& object, KeptList WorldImpl::KeptRoom::*list,
                              size_t& keptCount, std::vector<std::unique_ptr<Slot>>& spares) {
  if (keptCount > 0) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
      WorldImpl::KeptRoom* room = w.KeptRoomOf(t->gameObject());
      if (!room || (room->*list).empty()) continue;
      std::unique_ptr<Slot> slot = std::move((room->*list).back());
      (room->*list).pop_back();
      --keptCount;
      if (room->bodies.empty() && room->colliders.empty()) w.keptRoom.erase(&t->gameObject());
      return slot;
    }
  }
  return FreshSlot(spares);
}

// Grows a list's room by at least half again: reserving one more each time would move it each time.
template <class List>
void Room(List& list, size_t wanted) {
  if (list.capacity() < wanted) list.reserve(std::max(wanted, list.capacity() + list.capacity() / 2));
}

template <class Slot>
std::unique_ptr<Slot> TakeOut(std::vector<std::unique_ptr<Slot>>& list, size_t index) {
  std::unique_ptr<Slot> slot = std::move(list[index]);
  if (index + 1 != list.size()) {
    list[index] = std::move(list.back());
    list[index]->index = index;
  }
  list.pop_back();
  return slot;
}

}  // namespace

void WorldImpl::AddSpares(std::vector<std::unique_ptr<BodySlot>>& toBodies,
                          std::vector<std::unique_ptr<ColliderSlot>>& toColliders, size_t bodyCount,
                          size_t colliderCount) {
  for (size_t i = 0; i < bodyCount; ++i) {
    auto slot = std::make_unique<BodySlot>();
    slot->solids.reserve(1);
    slot->owned.reserve(1);
    toBodies.push_back(std::move(slot));
  }
  for (size_t i = 0; i < colliderCount; ++i) toColliders.push_back(std::make_unique<ColliderSlot>());
}

// Every record, set aside or in use, may be in the world at once, and any may be parked.
void WorldImpl::ReserveListRoom() {
  const size_t bodyCount = bodies.size() + parkedBodies.size() + spareBodies.size() + keptBodies;
  const size_t colliderCount =
      colliders.size() + parkedColliders.size() + spareColliders.size() + keptColliders;
  Room(bodies, bodyCount);
  Room(parkedBodies, bodyCount);
  Room(spareBodies, bodyCount);
  Room(colliders, colliderCount);
  Room(parkedColliders, colliderCount);
  Room(spareColliders, colliderCount);
  moves.Reserve(bodyCount + colliderCount);
  Room(movedScratch, bodyCount + colliderCount);
  Room(pollList, colliderCount);
  Room(poseList, 2 * bodyCount);  // the moved and those asking for attention
  Room(attention, bodyCount);
  Room(awakeBefore, bodyCount);
  Room(writeQueue, bodyCount);
  Room(writtenList, bodyCount);
  Room(carried, bodyCount);
}

WorldImpl::KeptRoom* WorldImpl::KeptRoomOf(const GameObject& object) {
  auto found = keptRoom.find(&object);
  if (found == keptRoom.end() || found->second.object.Get() != &object) return nullptr;
  return &found->second;
}

void WorldImpl::DropKeptRoom(const GameObject* object) {
  auto found = keptRoom.find(object);
  if (found == keptRoom.end()) return;
  keptBodies -= found->second.bodies.size();
  keptColliders -= found->second.colliders.size();
  keptRoom.erase(found);
}

void WorldImpl::PruneKeptRoom() {
  if (keptRoom.size() < keptPruneAt) return;
  for (auto room = keptRoom.begin(); room != keptRoom.end();) {
    if (!room->second.object.IsValid()) {  // its object is gone
      keptBodies -= room->second.bodies.size();
      keptColliders -= room->second.colliders.size();
      room = keptRoom.erase(room);
    } else {
      ++room;
    }
  }
  keptPruneAt = std::max<size_t>(64, 2 * keptRoom.size());
}

std::unique_ptr<BodySlot> WorldImpl::NewBodySlot(const GameObject& object) {
  return SlotFor(*this, object, &KeptRoom::bodies, keptBodies, spareBodies);
}

std::unique_ptr<ColliderSlot> WorldImpl::NewColliderSlot(const GameObject& object) {
  return SlotFor(*this, object, &KeptRoom::colliders, keptColliders, spareColliders);
}

void WorldImpl::AddBody(Rigidbody& rb) {
  if (rb._slot) return;
  Disturb();
  if (BodySlot* parked = rb._parked) {
    std::unique_ptr<BodySlot> slot = TakeOut(parkedBodies, parked->index);
    rb._parked = nullptr;
    slot->index = bodies.size();
    rb._slot = slot.get();
    // What game code set while it was away, as a new body would take it.
    slot->body->setLinearVelocity(ToBt(rb._velocity));
    slot->body->setAngularVelocity(ToBt(rb._angularVelocity));
    slot->body->clearForces();
    slot->dirty = true;
    Watch(slot->watcher, slot->tag, rb.transform());
    bodies.push_back(std::move(slot));
    ownershipDirty = bodiesUnsorted = anyDirty = true;
    ++bodyEpoch;
    return;
  }
  std::unique_ptr<BodySlot> slot = NewBodySlot(rb.gameObject());
  slot->tag.body = slot.get();
  slot->world = this;
  slot->component = &rb;
  slot->id = rb.instanceId();
  slot->index = bodies.size();
  rb._slot = slot.get();
  Watch(slot->watcher, slot->tag, rb.transform());
  bodies.push_back(std::move(slot));
  ownershipDirty = bodiesUnsorted = anyDirty = true;
  ++bodyEpoch;
}

void WorldImpl::RemoveBody(Rigidbody& rb) {
  BodySlot* slot = rb._slot;
  if (!slot) return;
  Disturb();
  if (slot->body) {
    SettleVelocity(*slot);
    rb._velocity = FromBt(slot->body->getLinearVelocity());
    rb._angularVelocity = FromBt(slot->body->getAngularVelocity());
  }
  RemoveFromWorld(*slot);
  moves.Unwatch(slot->watcher);
  if (slot->attended) {
    attention.erase(std::find(attention.begin(), attention.end(), slot));
    slot->attended = false;
  }
  // Its colliders stand alone or join a body further up at the next sync.
  while (!slot->owned.empty()) {
    ColliderSlot& c = *slot->owned.back();
    SetOwner(c, nullptr);
    MarkColliderDirty(c);
  }
  rb._slot = nullptr;
  ++bodyEpoch;
  std::unique_ptr<BodySlot> owned = TakeOut(bodies, slot->index);
  ownershipDirty = bodiesUnsorted = true;
  if (!owned->body) {  // never built: its record serves the next body
    ++objectsGone;
    std::vector<ColliderSlot*> solids = std::move(owned->solids), ownedList = std::move(owned->owned);
    solids.clear();
    *owned = BodySlot();
    owned->solids = std::move(solids);
    owned->owned = std::move(ownedList);
    spareBodies.push_back(std::move(owned));
    return;
  }
  owned->solids.clear();
  owned->compound.reset();
  owned->body->setCollisionShape(&emptyShape);
  owned->index = parkedBodies.size();
  rb._parked = owned.get();
  parkedBodies.push_back(std::move(owned));
}

void WorldImpl::ForgetBody(Rigidbody& rb) {
  RemoveBody(rb);
  if (BodySlot* parked = rb._parked) {
    rb._parked = nullptr;
    ++objectsGone;
    TakeOut(parkedBodies, parked->index);
  }
}

void WorldImpl::AddCollider(Collider& c) {
  if (c._slot) return;
  Disturb();
  if (ColliderSlot* parked = c._parked) {
    std::unique_ptr<ColliderSlot> slot = TakeOut(parkedColliders, parked->index);
    c._parked = nullptr;
    slot->index = colliders.size();
    SetOwner(*slot, FindOwner(c));
    // A solid part of a body keeps its shape; one that needs an object of its own is rebuilt.
    if (!slot->owner || slot->trigger) slot->dirty = true;
    if (slot->owner) MarkBodyDirty(*slot->owner);
    c._slot = slot.get();
    Watch(slot->watcher, slot->tag, c.transform());
    colliders.push_back(std::move(slot));
    anyDirty = true;
    return;
  }
  std::unique_ptr<ColliderSlot> slot = NewColliderSlot(c.gameObject());
  slot->tag.collider = slot.get();
  slot->world = this;
  slot->component = &c;
  slot->id = c.instanceId();
  slot->index = colliders.size();
  SetOwner(*slot, FindOwner(c));
  if (slot->owner) MarkBodyDirty(*slot->owner);
  c._slot = slot.get();
  Watch(slot->watcher, slot->tag, c.transform());
  colliders.push_back(std::move(slot));
  anyDirty = true;
}

void WorldImpl::RemoveCollider(Collider& c) {
  ColliderSlot* slot = c._slot;
  if (!slot) return;
  Disturb();
  RemoveFromWorld(*slot);
  moves.Unwatch(slot->watcher);
  // The body's compound still points at this shape: out of the world until it is rebuilt.
  if (BodySlot* owner = slot->owner) {
    RemoveFromWorld(*owner);
    MarkBodyDirty(*owner);
    owner->solids.erase(std::remove(owner->solids.begin(), owner->solids.end(), slot), owner->solids.end());
  }
  c._slot = nullptr;
  std::unique_ptr<ColliderSlot> owned = TakeOut(colliders, slot->index);
  SetOwner(*owned, nullptr);
  if (!owned->built.shape) {  // never built (enabled and disabled in one go): the next one's record
    ++objectsGone;
    *owned = ColliderSlot();
    spareColliders.push_back(std::move(owned));
    return;
  }
  owned->index = parkedColliders.size();
  c._parked = owned.get();
  parkedColliders.push_back(std::move(owned));
}

void WorldImpl::ForgetCollider(Collider& c) {
  RemoveCollider(c);
  if (ColliderSlot* parked = c._parked) {
    c._parked = nullptr;
    ++objectsGone;
    TakeOut(parkedColliders, parked->index);
  }
}

void WorldImpl::MarkColliderDirty(ColliderSlot& slot) {
  Disturb();
  slot.dirty = anyDirty = true;
  if (slot.owner) MarkBodyDirty(*slot.owner);
}

void WorldImpl::SetOwner(ColliderSlot& slot, BodySlot* owner) {
  if (slot.owner == owner) return;
  if (slot.world) slot.world->Disturb();
  if (BodySlot* was = slot.owner) {
    ColliderSlot* last = was->owned.back();
    was->owned[slot.ownedIndex] = last;
    last->ownedIndex = slot.ownedIndex;
    was->owned.pop_back();
  }
  slot.owner = owner;
  if (owner) {
    slot.ownedIndex = owner->owned.size();
    owner->owned.push_back(&slot);
  }
}

void WorldImpl::MarkBodyDirty(BodySlot& slot) {
  Disturb();
  slot.dirty = anyDirty = true;
}

void WorldImpl::RefilterAll() {
  for (auto& c : colliders) MarkColliderDirty(*c);
  for (auto& b : bodies) MarkBodyDirty(*b);
}

void WorldImpl::Watch(SlotWatcher& watcher, ProxyTag& tag, Transform& t) {
  watcher.tag = &tag;
  moves.Watch(watcher, t);
}

void WorldImpl::Attend(BodySlot& slot) {
  Disturb();
  if (slot.attended) return;
  slot.attended = true;
  attention.push_back(&slot);
}

// Every body when the step's length changes (its damping is worked out for the length), else
// those that asked: the others have nothing waiting.
void WorldImpl::ApplyAllPending(float step) {
  for (BodySlot* b : attention) b->attended = false;
  if (step != attendedStep) {
    Disturb();
    attendedStep = step;
    for (auto& b : bodies) ApplyPending(*b, step);
  } else {
    for (BodySlot* b : attention) ApplyPending(*b, step);
  }
  attention.clear();
}

// Which bodies are awake as the step starts, from Bullet's own list (a sleeping body's record is
// not looked at): the others, asleep before it, are what WriteBack and Frozen skip.
void WorldImpl::NoteAwakeBefore() {
  awakeBefore.clear();
  const auto& moving = world.movingBodies();
  for (int i = 0; i < moving.size(); ++i) {
    const btRigidBody* body = moving[i];
    if (!body->isActive()) continue;
    auto* tag = static_cast<ProxyTag*>(body->getUserPointer());
    if (!tag || !tag->body) continue;
    tag->awakeAt = steps + 1;
    awakeBefore.push_back(tag->body);
  }
}

void WorldImpl::Step(float step) {
  Sync();
  SyncJoints();
  ApplyAllPending(step);
  const bool atRest = AtRest();
  if (atRest)
    awakeBefore.clear();  // none is awake
  else
    NoteAwakeBefore();
  const bool asleepAtStart = atRest || (awakeBefore.empty() && awakeLoose == 0);
  world.StepAtRest(atRest);
  world.stepSimulation(step, 0, step);
  ++steps;
  boundsStale = true;
  world.StepAtRest(false);
  NoteRest(asleepAtStart);
  if (atRest) {
    // Nothing moved, and every pair touches as it did: no pose to write, no contact to diff.
    ++stepsAtRest;
    return;
  }
  WriteBack();
  CollectContacts();
  RaiseEvents();
}

// Every object asleep (or static) through the last step, which began so too (each body's
// prediction is skipped already), and nothing changed since; and the broad phase's step will
// change no pair: no object of its moves from its list of moving ones to its tree of settled
// ones (which lets it drop pairs that no longer overlap) and it collides nothing anew.
bool WorldImpl::AtRest() const {
  if (!skipAtRest || restingAt != changes || awakeLoose != 0 || world.predictiveManifolds().size() != 0)
    return false;
  // Steps owed by the broad phase (after a step at rest) leave these as they were: both its
  // lists of moving objects empty and no clean-up due.
  const int nextStage = (broadphase.m_stageCurrent + 1) % btDbvtBroadphase::STAGECOUNT;
  return !broadphase.m_needcleanup && !broadphase.m_deferedcollide && !broadphase.m_stageRoots[nextStage];
}

// Taken as Bullet's step ends, before anything it raises can change the world.
void WorldImpl::NoteRest(bool asleepAtStart) {
  const bool asleepThrough = asleepAtStart && world.awakeAfterStep() == 0 && awakeLoose == 0;
  restingAt = asleepThrough ? changes : kRestless;
}

}  // namespace physics_detail
}  // namespace kb
