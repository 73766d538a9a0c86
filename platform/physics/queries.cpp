// Ray casts and world settings.
#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/physics/world_impl.h"

namespace kb {

namespace physics_detail {

namespace {

// The nearest hit whose collider passes the mask and the trigger choice. A body's compound is
// one Bullet object, so the collider of each hit is checked on its own.
class NearestRayHit final : public btCollisionWorld::RayResultCallback {
 public:
  NearestRayHit(const WorldImpl& w, uint32_t mask, bool triggers)
      : _world(w), _mask(mask), _triggers(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // A first pass over whole Bullet objects: when an object's group shares no bit with the mask,
    // it is skipped with all its colliders. The layer of the collider actually struck is checked
    // later, in addSingleResult.
    if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & _mask)) return false;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* tag = static_cast<const ProxyTag*>(object->getUserPointer());
    // An object with no tag cannot be hit. A tag that names no single collider passes here even
    // when triggers are unwanted, because the choice can only be made once the struck collider is
    // known.
    return tag && !(tag->collider && tag->collider->trigger && !_triggers);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet passes the index of the struck child in m_triangleIndex. A lone
    // convex shape comes with no shape info, and -1 stands for that.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderSlot* c = _world.Resolve(r.m_collisionObject, child);
    // Returning the old fraction leaves the ray at its full remaining length, so a solid collider
    // behind a rejected trigger or layer is still found.
    if (!c || !((_mask >> c->layer) & 1u) || (c->trigger && !_triggers)) return m_closestHitFraction;
    // Bullet reports only hits nearer than this fraction, so shortening it makes the last accepted
    // hit the nearest one.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  ColliderSlot* hit = nullptr;
  btVector3 normal{0, 0, 0};

 private:
  const WorldImpl& _world;
  uint32_t _mask;
  bool _triggers;
};

bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Casts a segment of finite length and turns the fraction Bullet returns back into a distance
// along the unit direction. `out` may be null, and it is left untouched on a miss.
bool WorldImpl::Raycast(Vector3 origin, Vector3 direction, RaycastHit* out, float maxDistance, LayerMask mask,
                        QueryTriggerInteraction triggers) {
  float length = direction.magnitude();
  // The negated comparisons also turn away NaN, which fails every `>`. An infinite maxDistance is
  // allowed, since it is cut to the world's extent below.
  if (!Finite(origin) || !(length > 1e-12f) || !std::isfinite(length) || !(maxDistance > 0.0f)) return false;
  Vector3 dir = direction / length;
  // These three come before the broadphase box is read and the ray is cast, as both work on the
  // state they leave behind.
  Sync();
  RefreshBounds();
  world.CatchUpBroadphase();
  // An unlimited ray ends just past the far side of everything in the world: Bullet needs an
  // end point, and the nearer it is the more exact the hit.
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  float reach = 0.0f;
  // The bits of `corner` pick low or high on each axis: 5 is high x, low y, high z. No point of
  // the box is farther from the origin than its farthest corner.
  for (int corner = 0; corner < 8; ++corner) {
    btVector3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                (corner & 4) ? hi.z() : lo.z());
    reach = std::max(reach, (p - ToBt(origin)).length());
  }
  // With a box from x = 0 to 10 and an origin at x = -5 on the same line, reach is 15 and an
  // unlimited ray is 16 long; a maxDistance of 5 stays 5.
  float distance = std::min(maxDistance, reach + 1.0f);
  bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                     (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);
  NearestRayHit result(*this, mask.value, hitTriggers);
  world.rayTest(from, to, result);
  if (!result.hit) return false;
  if (out) {
    // The fraction is of the shortened ray, not of maxDistance: 0.25 of a ray cut to 16 is a
    // distance of 4.
    out->distance = result.m_closestHitFraction * distance;
    out->point = origin + dir * out->distance;
    out->normal = FromBt(result.normal.normalized());
    out->collider = Ref<Collider>(result.hit->component);
    out->rigidbody = result.hit->owner ? Ref<Rigidbody>(result.hit->owner->component) : Ref<Rigidbody>();
  }
  return true;
}

}  // namespace physics_detail

using physics_detail::CurrentWorld;
using physics_detail::ToBt;

// Null when nothing was hit or the reference no longer yields a collider.
GameObject* RaycastHit::gameObject() const {
  Collider* c = collider.Get();
  return c ? &c->gameObject() : nullptr;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
  return CurrentWorld().Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
  return CurrentWorld().Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}

bool Physics::queriesHitTriggers() {
  return CurrentWorld().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit) {
  CurrentWorld().queriesHitTriggers = hit;
}

Vector3 Physics::gravity() {
  return CurrentWorld().gravity;
}

void Physics::SetGravity(Vector3 gravity) {
  auto& w = CurrentWorld();
  w.gravity = gravity;
  w.world.setGravity(ToBt(gravity));
  // Bullet keeps gravity in each body as well as in the world, so the bodies' settings are applied
  // again after the change.
  for (auto& b : w.bodies) w.ApplySettings(*b);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // The layers index the rows and are shift counts for 32-bit masks, so anything outside 0 to 31
  // must stop here.
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
    Log::Error("Physics::IgnoreLayerCollision: layers are 0 to 31");
    return;
  }
  auto& w = CurrentWorld();
  uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
  // The matrix is kept symmetric: ignoring layers 3 and 5 clears bit 5 in row 3 and bit 3 in row
  // 5, so the order of the arguments does not matter.
  w.matrix.rows[layerA] = ignore ? w.matrix.rows[layerA] & ~bitB : w.matrix.rows[layerA] | bitB;
  w.matrix.rows[layerB] = ignore ? w.matrix.rows[layerB] & ~bitA : w.matrix.rows[layerB] | bitA;
  w.RefilterAll();
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  // Layers out of range read as not ignored, without the error the setter logs.
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
  return !CurrentWorld().matrix.Collides(layerA, layerB);
}

}  // namespace kb
