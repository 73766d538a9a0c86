#pragma once
// The physics world: an engine system, created on first use and owned by the engine.
//
// Each engine fixed step (after every FixedUpdate) PhysicsStep:
//  1. brings the world up to date: colliders and bodies added, removed, enabled, re-layered,
//     re-parented or resized since the last step; transforms moved by game code (kinematic
//     bodies get the velocity that takes them there, dynamic ones are placed there);
//     gathered forces and impulses;
//  2. steps Bullet exactly once by the given step (no sub-steps), so a run is deterministic;
//  3. writes the poses of dynamic bodies back to their transforms, parents before children;
//  4. diffs the touching collider pairs against the previous step and raises collision and
//     trigger exits, then enters, in the order of the pairs' collider instance ids.
// Game code runs only in step 4, never inside Bullet.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/engine_core.h"

namespace kb {

namespace physics_detail {
struct WorldImpl;
}

class PhysicsWorld final : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // The world of this engine, created on first use.
  static PhysicsWorld& Of(Engine& engine) { return engine.GetOrCreateSystem<PhysicsWorld>(engine); }
  static PhysicsWorld& Current() { return Of(Engine::Current()); }

  void PhysicsStep(float step) override;

  // Resting dynamic bodies sleep unless this is off (the benchmark's everything-awake case).
  void SetSleepingAllowed(bool allowed);
  int awakeBodyCount() const;

  // Sets aside the world's own records for this many more bodies and colliders, so that adding
  // them in play (a prop's pieces when it breaks) takes no new storage for them.
  void ReserveRoom(size_t bodies, size_t colliders);
  // The same for what will be added to `object` or anything under it (a prop's piece when it
  // breaks, the copies a pool makes), kept for it: whatever else is built in the meantime does
  // not use it up.
  void ReserveRoomFor(GameObject& object, size_t bodies, size_t colliders);

  // Counts for tests and benchmarks.
  int bodyCount() const;
  int colliderCount() const;
  uint64_t stepCount() const;
  // Records kept for objects by ReserveRoomFor and not taken yet (bodies and colliders).
  size_t keptRoomCount() const;
  // The points where the last step's touching pairs touch (on each pair's first surface),
  // appended to `out`: what the level makers' physics view marks.
  void LastContactPoints(std::vector<Vector3>& out) const;

  physics_detail::WorldImpl& impl() { return *_impl; }

 private:
  std::unique_ptr<physics_detail::WorldImpl> _impl;
};

}  // namespace kb
