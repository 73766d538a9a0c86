// Contact begin / end: the touching collider pairs of this step, diffed against the last step's,
// then raised on the components of both sides. Bullet's persistent manifolds keep a resting
// contact's points until they drift beyond the contact breaking distance, so a resting pair
// stays in the set from step to step and raises nothing more.
#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/physics/world_impl.h"

namespace kb::physics_detail {

namespace {

const ProxyTag* TagOf(const btCollisionObject* object) {
  return static_cast<const ProxyTag*>(object->getUserPointer());
}

bool IsCompound(const ProxyTag& tag) {
  return tag.body && tag.body->compound;
}

PairSide SideOf(const ColliderSlot& c) {
  PairSide side;
  side.collider = Ref<Collider>(c.component);
  side.object = Ref<GameObject>(&c.component->gameObject());
  if (c.owner) {
    side.body = Ref<Rigidbody>(c.owner->component);
    side.bodyObject = Ref<GameObject>(&c.owner->component->gameObject());
  }
  return side;
}

btVector3 VelocityOf(const ColliderSlot& c) {
  if (!c.owner || !c.owner->body) return btVector3(0, 0, 0);
  SettleVelocity(*c.owner);
  return c.owner->body->getLinearVelocity();
}

bool EntryLess(const ContactEntry& a, const ContactEntry& b) {
  if (!(a.key == b.key)) return a.key < b.key;
  return a.order < b.order;
}

// Lists of receivers kept between deliveries (one per level of nesting), so delivering
// allocates nothing once they have grown.
std::vector<std::vector<Ref<Component>>>& DeliveryLists() {
  static std::vector<std::vector<Ref<Component>>> lists = [] {
    constexpr size_t kLevels = 4, kReceivers = 32;  // a hook raising a contact that raises one...
    std::vector<std::vector<Ref<Component>>> made(kLevels);
    for (auto& list : made) list.reserve(kReceivers);
    return made;
  }();
  return lists;
}
size_t deliveryDepth = 0;

// Calls `hook` on every active, enabled component of the object, as it stands now. A hook may
// add, remove or destroy components: the list is taken first and each entry checked again.
template <class Hook>
void Deliver(const Ref<GameObject>& receiver, Hook hook) {
  GameObject* go = receiver.Get();
  if (!go || !go->activeInHierarchy()) return;
  auto& lists = DeliveryLists();
  if (lists.size() <= deliveryDepth) lists.resize(deliveryDepth + 1);
  std::vector<Ref<Component>>& list = lists[deliveryDepth];
  list.clear();
  for (auto& c : go->components()) list.emplace_back(c.get());
  ++deliveryDepth;
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i].Get();
    if (c && &c->gameObject() == go && c->isActiveAndEnabled()) hook(*c);
  }
  --deliveryDepth;
  list.clear();
}

// The collider's object hears it, and so does the body's object when that is another one.
template <class Hook>
void DeliverToSide(const PairSide& side, Hook hook) {
  Deliver(side.object, hook);
  if (!side.bodyObject.IsMissing() && !side.bodyObject.SameAs(side.object)) Deliver(side.bodyObject, hook);
}

void FillCollision(const PendingEvent& e, bool forLo, Collision& c) {
  const PairSide& self = forLo ? e.pair.lo : e.pair.hi;
  const PairSide& other = forLo ? e.pair.hi : e.pair.lo;
  c.gameObject = other.body.IsMissing() ? other.object : other.bodyObject;
  c.collider = other.collider;
  c.rigidbody = other.body;
  c.thisCollider = self.collider;
  c.relativeVelocity = forLo ? e.relativeVelocity : -e.relativeVelocity;
  c.contacts.clear();
  for (const ContactSample& s : e.points)
    c.contacts.push_back(forLo ? ContactPoint{s.onHi, s.normalToLo, s.separation}
                               : ContactPoint{s.onLo, -s.normalToLo, s.separation});
}

void Raise(const PendingEvent& e, Collision& collisionToLo, Collision& collisionToHi) {
  const PairRecord& p = e.pair;
  if (p.key.trigger) {
    TriggerContact toLo{p.hi.collider, p.hi.object}, toHi{p.lo.collider, p.lo.object};
    if (e.enter) {
      DeliverToSide(p.lo, [&](Component& c) { ComponentHooks::TriggerEnter(c, toLo); });
      DeliverToSide(p.hi, [&](Component& c) { ComponentHooks::TriggerEnter(c, toHi); });
    } else {
      DeliverToSide(p.lo, [&](Component& c) { ComponentHooks::TriggerExit(c, toLo); });
      DeliverToSide(p.hi, [&](Component& c) { ComponentHooks::TriggerExit(c, toHi); });
    }
    return;
  }
  Collision& toLo = collisionToLo;
  Collision& toHi = collisionToHi;
  FillCollision(e, true, toLo);
  FillCollision(e, false, toHi);
  if (e.enter) {
    DeliverToSide(p.lo, [&](Component& c) { ComponentHooks::CollisionEnter(c, toLo); });
    DeliverToSide(p.hi, [&](Component& c) { ComponentHooks::CollisionEnter(c, toHi); });
  } else {
    DeliverToSide(p.lo, [&](Component& c) { ComponentHooks::CollisionExit(c, toLo); });
    DeliverToSide(p.hi, [&](Component& c) { ComponentHooks::CollisionExit(c, toHi); });
  }
}

}  // namespace

void WorldImpl::ReserveDeliveryRoom() {
  DeliveryLists();
}

PendingEvent& WorldImpl::NextEvent() {
  if (eventCount == events.size()) events.emplace_back();
  PendingEvent& e = events[eventCount++];
  e.points.clear();
  e.relativeVelocity = Vector3::zero();
  return e;
}

void WorldImpl::AddEntry(ColliderSlot* a, ColliderSlot* b, const btPersistentManifold* m, int order,
                         int point) {
  if (!a || !b || a == b) return;
  ContactEntry e;
  e.loIsBody0 = a->id < b->id;
  e.lo = e.loIsBody0 ? a : b;
  e.hi = e.loIsBody0 ? b : a;
  e.key = PairKey{e.lo->id, e.hi->id, a->trigger || b->trigger};
  e.manifold = m;
  e.order = order;
  e.point = point;
  entries.push_back(e);
}

void WorldImpl::NoteCarriers(PairRecord& pair, const ContactEntry& found) {
  const btCollisionObject* first = found.manifold->getBody0();
  const btCollisionObject* second = found.manifold->getBody1();
  pair.loCarrier = found.loIsBody0 ? first : second;
  pair.hiCarrier = found.loIsBody0 ? second : first;
}

void WorldImpl::MarkChanged(const btCollisionObject* object) {
  if (auto* tag = static_cast<ProxyTag*>(object->getUserPointer())) tag->changedAt = steps;
}

bool WorldImpl::Frozen(const btCollisionObject* object) const {
  if (object->isActive()) return false;  // Bullet's own record first: the step has just read it
  const ProxyTag* tag = TagOf(object);
  // Changes since the last step's contacts carry this step's count less one (it counts up
  // just before the contacts are gathered).
  if (!tag || tag->changedAt + 1 >= steps) return false;
  if (tag->body) return tag->body->inWorld && tag->awakeAt != steps;  // asleep as the step began
  return tag->collider->inWorld && !tag->collider->owner;             // a static collider
}

// The Bullet object that carries the collider's shape: its own, or its body's.
const btCollisionObject* WorldImpl::CarrierOf(const Ref<Collider>& collider) {
  const Collider* c = collider.Get();
  const ColliderSlot* slot = c ? c->_slot : nullptr;
  if (!slot) return nullptr;
  if (slot->object) return slot->object.get();
  return slot->owner ? slot->owner->body.get() : nullptr;
}

void WorldImpl::CollectContacts() {
  entries.clear();
  const auto& predicted = world.predictiveManifolds();
  int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    // A sleeping island's contacts are those of the last step: its pairs are kept as they are
    // below, without a look at their points.
    if (Frozen(a) && Frozen(b)) continue;
    if (predicted.size() && predicted.findLinearSearch(m) != predicted.size()) continue;
    const ProxyTag* ta = TagOf(a);
    const ProxyTag* tb = TagOf(b);
    if (!ta || !tb) continue;
    if (!IsCompound(*ta) && !IsCompound(*tb)) {
      AddEntry(Resolve(a, -1), Resolve(b, -1), m, i * 4, -1);
      continue;
    }
    // A compound's points name the child (collider) that touched.
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      AddEntry(Resolve(a, pt.m_index0), Resolve(b, pt.m_index1), m, i * 4 + j, j);
    }
  }
  // Most pairs were touching last step too: each entry looks its pair up in last step's sorted
  // list, and only the entries of new pairs are sorted (by pair, then as Bullet found them), to
  // gather each begin's points in order.
  pairSeen.assign(pairs.size(), 0);
  freshEntries.clear();
  for (const ContactEntry& en : entries) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), en.key,
                               [](const PairRecord& p, const PairKey& key) { return p.key < key; });
    if (it != pairs.end() && it->key == en.key) {
      pairSeen[static_cast<size_t>(it - pairs.begin())] = 1;
      NoteCarriers(*it, en);
    } else {
      freshEntries.push_back(en);
    }
  }
  // A pair not found this step is kept if it is frozen. Its carriers as last noted say so while
  // no Bullet object has gone since (a carrier that changed since was changed itself, and the
  // pair then was either found again, noting the new one, or ended); else they are looked up.
  const bool carriersKnown = objectsGoneAtContacts == objectsGone;
  for (size_t k = 0; k < pairs.size(); ++k) {
    if (pairSeen[k]) continue;
    PairRecord& p = pairs[k];
    if (!carriersKnown) {
      p.loCarrier = CarrierOf(p.lo.collider);
      p.hiCarrier = CarrierOf(p.hi.collider);
    }
    if (p.loCarrier && p.hiCarrier && Frozen(p.loCarrier) && Frozen(p.hiCarrier)) pairSeen[k] = 1;
  }
  objectsGoneAtContacts = objectsGone;
  eventCount = 0;
  eventOrder.clear();
  // Most steps nothing begins or ends: the pairs stay as they are (each holds eight references).
  if (freshEntries.empty() && std::find(pairSeen.begin(), pairSeen.end(), 0) == pairSeen.end()) return;
  std::sort(freshEntries.begin(), freshEntries.end(), EntryLess);

  // Both lists in pair order: begins and ends are found in that order, as the pairs are kept.
  nextPairs.clear();
  size_t i = 0, j = 0;
  while (i < freshEntries.size() || j < pairs.size()) {
    if (i < freshEntries.size() && (j >= pairs.size() || freshEntries[i].key < pairs[j].key)) {
      size_t end = i;
      while (end < freshEntries.size() && freshEntries[end].key == freshEntries[i].key) ++end;
      nextPairs.push_back(BeginEvent(i, end).pair);
      i = end;
    } else if (pairSeen[j]) {
      nextPairs.push_back(std::move(pairs[j++]));
    } else {
      PendingEvent& e = NextEvent();
      e.pair = std::move(pairs[j++]);
      e.enter = false;
    }
  }
  pairs.swap(nextPairs);
  // Ends before begins: an object that leaves one volume and enters another hears it so.
  for (const bool enters : {false, true})
    for (size_t k = 0; k < eventCount; ++k)
      if (events[k].enter == enters) eventOrder.push_back(k);
}

PendingEvent& WorldImpl::BeginEvent(size_t first, size_t end) {
  const ContactEntry& head = freshEntries[first];
  PendingEvent& e = NextEvent();
  e.pair.key = head.key;
  e.pair.lo = SideOf(*head.lo);
  e.pair.hi = SideOf(*head.hi);
  NoteCarriers(e.pair, head);
  e.enter = true;
  e.relativeVelocity = FromBt(VelocityOf(*head.hi) - VelocityOf(*head.lo));
  if (head.key.trigger) return e;
  for (size_t k = first; k < end; ++k) {
    const ContactEntry& en = freshEntries[k];
    int from = en.point < 0 ? 0 : en.point;
    int to = en.point < 0 ? en.manifold->getNumContacts() : en.point + 1;
    for (int p = from; p < to; ++p) {
      const btManifoldPoint& pt = en.manifold->getContactPoint(p);
      ContactSample s;
      const btVector3& a = pt.getPositionWorldOnA();
      const btVector3& b = pt.getPositionWorldOnB();
      s.onLo = FromBt(en.loIsBody0 ? a : b);
      s.onHi = FromBt(en.loIsBody0 ? b : a);
      // Bullet's normal points from the second object towards the first.
      s.normalToLo = FromBt(en.loIsBody0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
      s.separation = pt.getDistance();
      e.points.push_back(s);
    }
  }
  return e;
}

void WorldImpl::RaiseEvents() {
  // Hooks may add, remove or destroy colliders: the events hold Refs, nothing of Bullet's.
  for (const size_t k : eventOrder) Raise(events[k], toLo, toHi);
  eventOrder.clear();
  eventCount = 0;
}

}  // namespace kb::physics_detail
