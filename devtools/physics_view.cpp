/*
 * Rebuilds, on each call, a list of coloured line segments and rays describing the physics state.
 * BuildPhysicsView empties the list, then adds outlines from the active and the persistent scene,
 * the last contact points and the gun's rays. AddOutline picks the shape by the collider's type,
 * and the shape helpers work in the collider's local space, putting each point through its world
 * matrix. AddRay runs real raycasts, so the rays show what the physics world answers at that
 * moment.
 */
#include "devtools/physics_view.h"

#include <cmath>

#include "gun/BulletSystem.h"
#include "gun/GunController.h"
#include "platform/engine/engine_core.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_queries.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace kb::devtools {
namespace {

constexpr int kCircleSegments = 24;
constexpr float kPi = 3.14159265358979f;
// How far a probe that meets nothing is drawn.
constexpr float kMissLength = 40.0f;
constexpr float kDimmed = 0.35f;

// The three bits of a corner's index pick its side: bit 0 for x, bit 1 for y, bit 2 for z, so
// corner 5 (binary 101) lies at +x, -y, +z. Linking a corner only to those with one more bit set
// gives each of the 12 edges once.
void AddBox(const Matrix4x4& world, Vector3 center, Vector3 size, std::vector<Segment>& out) {
  const Vector3 h = size * 0.5f;
  Vector3 corner[8];
  for (int i = 0; i < 8; ++i)
    corner[i] = world.MultiplyPoint3x4(
        {center.x + (i & 1 ? h.x : -h.x), center.y + (i & 2 ? h.y : -h.y), center.z + (i & 4 ? h.z : -h.z)});
  // Corners differing in one bit share an edge.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) out.push_back({corner[i], corner[i | bit]});
}

// A circle of `radius` around `center` in the plane of axes `u` and `v` (local space).
void AddCircle(const Matrix4x4& world, Vector3 center, Vector3 u, Vector3 v, float radius,
               std::vector<Segment>& out) {
  // Starts at angle 0, on the `u` axis. With 24 segments each step turns 15 degrees, and the last
  // one comes back round to the start.
  Vector3 previous = world.MultiplyPoint3x4(center + u * radius);
  for (int i = 1; i <= kCircleSegments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / kCircleSegments;
    const Vector3 next = world.MultiplyPoint3x4(center + (u * std::cos(a) + v * std::sin(a)) * radius);
    out.push_back({previous, next});
    previous = next;
  }
}

void AddSphere(const Matrix4x4& world, Vector3 center, float radius, std::vector<Segment>& out) {
  const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  AddCircle(world, center, x, y, radius, out);
  AddCircle(world, center, y, z, radius, out);
  AddCircle(world, center, z, x, radius, out);
}

// The two end spheres' rings and the four lines joining them.
void AddCapsule(const Matrix4x4& world, const CapsuleCollider& capsule, std::vector<Segment>& out) {
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // A direction outside 0 to 2 falls back to 1, the y axis. The other two axes follow in cyclic
  // order: for y, `u` is z and `v` is x.
  const int d = capsule.direction() >= 0 && capsule.direction() < 3 ? capsule.direction() : 1;
  const Vector3 along = axes[d], u = axes[(d + 1) % 3], v = axes[(d + 2) % 3];
  const float r = capsule.radius();
  // Distance from the centre to each end sphere's centre: height 2 and radius 0.5 give 0.5. A
  // height below twice the radius would make it negative, so it is held at 0 and both ends draw
  // the same sphere.
  const float half = std::max(capsule.height() * 0.5f - r, 0.0f);
  const Vector3 top = capsule.center() + along * half, bottom = capsule.center() - along * half;
  for (const Vector3 end : {top, bottom}) {
    AddCircle(world, end, u, v, r, out);
    AddCircle(world, end, u, along, r, out);
    AddCircle(world, end, v, along, r, out);
  }
  for (const Vector3 side : {u * r, u * -r, v * r, v * -r})
    out.push_back({world.MultiplyPoint3x4(top + side), world.MultiplyPoint3x4(bottom + side)});
}

void AddMesh(const Matrix4x4& world, const MeshCollider& mesh, std::vector<Segment>& out) {
  // With no points there is no front() to start the bounds from, so a unit box around the local
  // origin is drawn.
  if (mesh.vertices().empty()) {
    AddBox(world, {}, Vector3::one(), out);
    return;
  }
  // The bounds are taken in local space and transformed afterwards, so the box turns with the
  // collider.
  Vector3 lo = mesh.vertices().front(), hi = lo;
  for (const Vector3 p : mesh.vertices()) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  AddBox(world, (lo + hi) * 0.5f, hi - lo, out);
}

void AddOutline(Collider& collider, PhysicsViewList& list) {
  // The reference stays valid to the end because nothing else grows list.outlines meanwhile.
  Outline& o = list.outlines.emplace_back();
  o.collider = &collider;
  o.layer = collider.gameObject().layer();
  o.trigger = collider.isTrigger();
  const Rigidbody* body = collider.attachedRigidbody();
  o.sleeping = body && body->IsSleeping();
  const Matrix4x4 world = collider.transform().localToWorldMatrix();
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    o.shape = OutlineShape::Box;
    AddBox(world, box->center(), box->size(), o.segments);
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    o.shape = OutlineShape::Sphere;
    AddSphere(world, sphere->center(), sphere->radius(), o.segments);
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    o.shape = OutlineShape::Capsule;
    AddCapsule(world, *capsule, o.segments);
  } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
    o.shape = OutlineShape::Mesh;
    AddMesh(world, *mesh, o.segments);
  }
  // Being a trigger outranks the layer. Sleeping then scales the chosen colour but not its alpha:
  // a green of 0.9 becomes 0.315.
  o.color = o.trigger ? TriggerColor() : LayerColor(o.layer);
  if (o.sleeping) o.color = {o.color.r * kDimmed, o.color.g * kDimmed, o.color.b * kDimmed, o.color.a};
}

void AddScene(const Scene& scene, PhysicsViewList& list) {
  for (GameObject* root : scene.rootObjects())
    for (Collider* collider : root->GetComponentsInChildren<Collider>(false))
      if (collider->isActiveAndEnabled()) AddOutline(*collider, list);
}

void AddRay(GunProbe probe, Vector3 from, Vector3 direction, float length, LayerMask mask,
            QueryTriggerInteraction triggers, PhysicsViewList& list) {
  GunRay& ray = list.rays.emplace_back();
  ray.probe = probe;
  ray.from = from;
  ray.color = ProbeColor(probe);
  RaycastHit hit;
  ray.hit = Physics::Raycast(from, direction, hit, length, mask, triggers);
  // Matters only on a miss: an infinite query is drawn 40 units long, while a hit 55 units away is
  // drawn all the way to its point.
  const float drawn = std::isfinite(length) ? length : kMissLength;
  ray.to = ray.hit ? hit.point : from + direction.normalized() * drawn;
}

// The gun's three queries, with the layers and lengths it uses.
void AddGunRays(PhysicsViewList& list) {
  GunController* gun = GunController::instance.Get();
  if (!gun || !gun->gunTr || !gun->firingPoint) return;
  const Vector3 muzzle = gun->firingPoint->position();
  const Vector3 forward = gun->firingPoint->forward();
  AddRay(GunProbe::Height, gun->gunTr->position(), {0, -1, 0}, Physics::Infinity, gun->pushSupportLayer,
         QueryTriggerInteraction::UseGlobal, list);
  AddRay(GunProbe::StuckUp, muzzle, -forward, 2.0f * gun->gunMomentArm, gun->stuckUpSupportLayer,
         QueryTriggerInteraction::UseGlobal, list);
  // Without a bullet system the aim ray is still cast, against every layer.
  const BulletSystem* bullets = BulletSystem::instance.Get();
  AddRay(GunProbe::Aim, muzzle, forward, Physics::Infinity,
         bullets ? bullets->bulletSensitiveLayer : LayerMask::Everything(), QueryTriggerInteraction::Ignore,
         list);
}

}  // namespace

void PhysicsViewList::Clear() {
  outlines.clear();
  contacts.clear();
  rays.clear();
}

LineColor LayerColor(int layer) {
  // Well apart from each other and from the trigger, ray and contact colours.
  static constexpr LineColor kPalette[] = {
      {0.2f, 0.9f, 0.3f, 1}, {0.3f, 0.6f, 1.0f, 1}, {1.0f, 0.6f, 0.2f, 1}, {0.9f, 0.9f, 0.9f, 1},
      {0.6f, 0.4f, 1.0f, 1}, {0.2f, 0.9f, 0.9f, 1}, {0.8f, 0.8f, 0.3f, 1}, {1.0f, 0.5f, 0.6f, 1},
  };
  constexpr int kCount = sizeof kPalette / sizeof kPalette[0];
  // Adding kCount keeps a negative layer inside the palette: -1 gives index 7. Layers 8 apart
  // share a colour, so 10 looks like 2.
  return kPalette[((layer % kCount) + kCount) % kCount];
}
LineColor TriggerColor() {
  return {1.0f, 0.2f, 1.0f, 1};
}
LineColor ContactColor() {
  return {1.0f, 0.1f, 0.1f, 1};
}
LineColor ProbeColor(GunProbe probe) {
  switch (probe) {
    case GunProbe::Height:
      return {1.0f, 1.0f, 0.0f, 1};
    case GunProbe::StuckUp:
      return {0.0f, 1.0f, 1.0f, 1};
    case GunProbe::Aim:
      return {1.0f, 0.3f, 0.0f, 1};
  }
  // Reached only by a value outside the enum, which gets the default opaque white.
  return {};
}
const char* ProbeName(GunProbe probe) {
  switch (probe) {
    case GunProbe::Height:
      return "height probe";
    case GunProbe::StuckUp:
      return "stuck-up probe";
    case GunProbe::Aim:
      return "aim ray";
  }
  return "";
}

void BuildPhysicsView(Engine& engine, PhysicsViewList& list) {
  // Must come first: AddOutline and AddRay only append, so last frame's lines would otherwise pile
  // up.
  list.Clear();
  AddScene(engine.activeScene(), list);
  AddScene(engine.persistentScene(), list);
  PhysicsWorld::Of(engine).LastContactPoints(list.contacts);
  AddGunRays(list);
}

}  // namespace kb::devtools
