#pragma once
// The Bullet side of the physics world. Only platform/physics/*.cpp include this header; game
// code and the other engine layers never see Bullet.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine_core.h"
#include "platform/engine/move_watch.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/pair_cache.h"
#include "platform/physics/physics_queries.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/trigger_overlap.h"

namespace kb::physics_detail {

inline btVector3 ToBt(Vector3 v) {
  return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

// Asleep at rest through the last step, so Bullet's predicted pose was not worked out again (see
// DynamicsWorld::predictUnconstraintMotion); WorldImpl::CatchUpPrediction does it when it is
// read. Kept on Bullet's body beside the activation state its step reads anyway, so that a
// sleeping pile's own records are not touched at every step.
inline bool PredictionSkipped(const btCollisionObject& body) {
  return body.getUserIndex2() == 1;
}
inline void SetPredictionSkipped(btCollisionObject& body, bool skipped) {
  body.setUserIndex2(skipped ? 1 : 0);
}

struct BodySlot;
struct ColliderSlot;
struct SolidPart;
struct WorldImpl;

// What the user pointer of a Bullet collision object leads to: either a body (its compound of
// solid colliders) or a collider standing alone (static, or a trigger).
struct ProxyTag {
  BodySlot* body = nullptr;
  ColliderSlot* collider = nullptr;
  // The step count when its object last changed in a way that changes its contacts: added to or
  // taken out of the world, moved by game code (a static collider), a contact manifold made or
  // released with it. Contacts of objects untouched since the last step's contacts and asleep
  // (or static) on both sides are those of the last step (see WorldImpl::CollectContacts).
  uint64_t changedAt = 0;
  uint64_t awakeAt = 0;  // a body's: the last step it was awake at the start of
};

// A record's watch on its component's transform (see WorldImpl::Sync).
struct SlotWatcher : MoveWatcher {
  ProxyTag* tag = nullptr;
};

// A built collision shape, centred on its own centre of mass.
struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  btVector3 center{0, 0, 0};  // where the shape's origin sits in the collider object's frame
  float volume = 0.0f;
  float innerRadius = 0.0f;  // radius of a sphere that fits inside (for swept collision)
};

// What the step reads of every record comes first, in one cache line: at ten thousand sleeping
// bodies their records no longer fit in the caches, and each line more is a miss more.
struct ColliderSlot {
  ProxyTag tag;
  bool inWorld = false;  // own object added
  bool dirty = true;     // shape or own object to be rebuilt
  bool trigger = false;
  bool awakeLoose = false;  // counted in WorldImpl::awakeLoose while in the world
  int layer = 0;
  BodySlot* owner = nullptr;
  uint64_t ownerFoundAt = ~0ull;  // Transform::ancestryChanges() when the owner was last looked up
  uint64_t scaleSeenAt = ~0ull;   // ScaleEpoch() when the lossy scale was last compared
  BuiltShape built;
  std::unique_ptr<btCollisionObject> object;  // own Bullet object (static or trigger)
  WorldImpl* world = nullptr;
  Collider* component = nullptr;
  uint64_t id = 0;                                     // the component's instance id: orders contact pairs
  size_t index = 0;                                    // in WorldImpl::colliders
  btTransform placement = btTransform::getIdentity();  // in its body's frame, when part of one
  uint64_t stamp = ~0ull;                              // transform change stamp when last synced
  Vector3 scale;                                       // lossy scale the shape was built for
  size_t ownedIndex = 0;                               // in owner->owned
  SlotWatcher watcher;                                 // on its transform, while registered
  btAlignedObjectArray<int> pairs;  // its object's overlapping pairs, by place (see PairCache)
};

struct BodySlot {
  ProxyTag tag;
  bool inWorld = false;
  bool kinematic = false;  // as last built (flags and pair rules follow it)
  bool dirty = true;       // shape, mass properties and flags to be rebuilt
  bool dampingDirty = true;
  bool attended = false;          // in WorldImpl::attention
  int depth = 0;                  // hierarchy depth: parents are written back before children
  uint64_t depthFoundAt = ~0ull;  // Transform::ancestryChanges() when the depth was last counted
  std::unique_ptr<btRigidBody> body;
  size_t index = 0;  // in WorldImpl::bodies
  WorldImpl* world = nullptr;
  Rigidbody* component = nullptr;
  uint64_t id = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderSlot*> solids;  // child i of the compound (or the one shape) is solids[i]
  btVector3 com{0, 0, 0};             // centre of mass in the object's frame
  // Axes of the inertia in the object's frame (the body's inertiaTensorRotation).
  btQuaternion principal = btQuaternion::getIdentity();
  // Bullet's body frame (centre of mass, inertia axes) in the object's frame, and its inverse:
  // every pose going to or coming from Bullet passes through them, so they are kept.
  const btTransform& CentreFrame() const { return centre; }
  const btTransform& CentreInverse() const { return centreInverse; }
  void SetCentre(const btVector3& centreOfMass, const btQuaternion& axes) {
    com = centreOfMass;
    principal = axes;
    centre = btTransform(principal, com);
    centreInverse = centre.inverse();
  }
  btTransform centre = btTransform::getIdentity(), centreInverse = btTransform::getIdentity();
  btVector3 unitInertia{1, 1, 1};  // diagonal inertia for a mass of 1
  float dampingStep = 0.0f;        // the step the damping factors were worked out for
  uint64_t stamp = ~0ull;
  int nonStaticIndex = -1;  // its place in Bullet's list of moving bodies, while in the world
  // Bullet works out a kinematic body's velocity from its last two poses at every step; here the
  // working-out waits until something reads the velocity (see DynamicsWorld::saveKinematicState).
  bool velocityDue = false;
  float dueStep = 0.0f;
  // The poses it goes from and to (set, so that a record made afresh copies no unset values).
  btTransform dueFrom = btTransform::getIdentity(), dueTo = btTransform::getIdentity();
  // Every collider whose owner this is (solids and triggers), each knowing its place here.
  std::vector<ColliderSlot*> owned;
  SlotWatcher watcher;              // as ColliderSlot::watcher
  btAlignedObjectArray<int> pairs;  // as ColliderSlot::pairs
  uint64_t offeredAt = 0;           // the last walk over bodies that took it (WalkBodies)
};

struct JointSlot {
  WorldImpl* world = nullptr;
  Joint* component = nullptr;
  size_t index = 0;  // in WorldImpl::joints
  std::unique_ptr<btTypedConstraint> constraint;
  const btRigidBody* a = nullptr;  // what the constraint was built between (b: none for the world)
  const btRigidBody* b = nullptr;
  bool framesKnown = false;
  btTransform restA, restB;  // the joint's frame in each side's object frame (restB: world)
  // A joint that could not be built waits for a change to the bodies (see bodyEpoch) or to
  // what it is connected to: it is not tried again each step.
  bool waiting = false;
  uint64_t waitEpoch = 0;
  const Object* waitConnected = nullptr;
  bool waitToWorld = false;
};

// Layer rules shared by the pair filter, the compound child filter and the queries.
struct LayerMatrix {
  uint32_t rows[32] = {};
  bool Collides(int a, int b) const { return ((rows[a] >> b) & 1u) && ((rows[b] >> a) & 1u); }
};

// A touching pair of colliders, lower instance id first.
struct PairKey {
  uint64_t lo = 0, hi = 0;
  bool trigger = false;
  bool operator<(const PairKey& o) const {
    if (lo != o.lo) return lo < o.lo;
    if (hi != o.hi) return hi < o.hi;
    return trigger < o.trigger;
  }
  bool operator==(const PairKey& o) const { return lo == o.lo && hi == o.hi && trigger == o.trigger; }
};

// One side of a pair as the hooks describe it; Refs, since an exit may come after a destroy.
struct PairSide {
  Ref<Collider> collider;
  Ref<Rigidbody> body;
  Ref<GameObject> object;      // the collider's object
  Ref<GameObject> bodyObject;  // the body's object, if any
};

struct PairRecord {
  PairKey key;
  PairSide lo, hi;
  // The Bullet objects carrying each side when the pair was last found touching: while no
  // object has gone since (WorldImpl::objectsGone), they tell whether the pair is frozen
  // without a look through the sides' components.
  const btCollisionObject* loCarrier = nullptr;
  const btCollisionObject* hiCarrier = nullptr;
};

// A contact found in this step's manifolds, before the diff.
struct ContactEntry {
  PairKey key;
  ColliderSlot* lo = nullptr;
  ColliderSlot* hi = nullptr;
  const btPersistentManifold* manifold = nullptr;
  int order = 0;          // the manifold's place in Bullet's list, then the point's
  int point = -1;         // -1: every point of the manifold
  bool loIsBody0 = true;  // the lower side is the manifold's first object
};

struct ContactSample {
  Vector3 onLo, onHi;  // the contact on each side's surface
  Vector3 normalToLo;  // from the hi side towards the lo side
  float separation = 0.0f;
};

struct PendingEvent {
  PairRecord pair;
  bool enter = true;
  Vector3 relativeVelocity;  // hi side's velocity minus lo side's
  std::vector<ContactSample> points;
};

// The velocity Bullet would have given a kinematic body at its last step, if it is still due.
void SettleVelocity(BodySlot& slot);
void SettleVelocity(const btCollisionObject* object);

// Bullet's solver, which settles the velocities of the kinematic bodies it is given first.
class Solver final : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                      int numManifolds, btTypedConstraint** constraints, int numConstraints,
                      const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                      btDispatcher* dispatcher) override;
};

// Bullet's world, with a look at the contacts it predicts for swept bodies (those are not
// touching yet and raise nothing), and with the parts of its step that do nothing for this game's
// bodies left out (dynamics_world.cpp).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* configuration, uint64_t& changes);
  const btAlignedObjectArray<btPersistentManifold*>& predictiveManifolds() const {
    return m_predictiveManifolds;
  }
  void synchronizeMotionStates() override;
  // Every body in the world (this game's bodies all move or are kinematic).
  const btAlignedObjectArray<btRigidBody*>& movingBodies() const { return m_nonStaticRigidBodies; }
  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  void addConstraint(btTypedConstraint* constraint, bool disableCollisions) override;
  void removeConstraint(btTypedConstraint* constraint) override;
  void clearForces() override;
  void applyGravity() override;

  // The next step is one of a world at rest (see WorldImpl::AtRest): nothing runs but what the
  // broad phase owes (see CatchUpBroadphase).
  void StepAtRest(bool atRest) { _atRest = atRest; }
  // A step at rest leaves the broad phase's step (which only re-sorts its trees then) owed, and
  // whatever comes to the broad phase next takes the steps owed first: an object added, removed
  // or given new bounds, a query, a step not at rest. Each of them, and nothing else, reads or
  // changes the trees, so each finds them as Bullet's own steps would have left them.
  void CatchUpBroadphase();
  uint64_t broadphaseStepsOwed() const { return _broadphaseOwed; }
  void UpdateBounds(btCollisionObject* object) {
    CatchUpBroadphase();
    updateSingleAabb(object);
  }
  // Bodies awake at the end of the last step.
  int awakeAfterStep() const { return _awakeAfter; }

 protected:
  void internalSingleStepSimulation(btScalar step) override;
  void predictUnconstraintMotion(btScalar step) override;
  void createPredictiveContacts(btScalar step) override;
  void saveKinematicState(btScalar step) override;
  void updateActivationState(btScalar step) override;

 private:
  std::vector<btRigidBody*> _swept;  // this step's bodies with swept collision
  uint64_t& _changes;                // WorldImpl::changes
  bool _atRest = false;
  int _awakeAfter = 0;
  uint64_t _broadphaseOwed = 0;
};

class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct WorldImpl {
  explicit WorldImpl(Engine& engine);
  ~WorldImpl();

  // ---- registration (from the components' enable / disable) ----
  // A body or collider disabled (an object deactivated) keeps its slot, parked with what Bullet
  // built for it, so that enabling it again (a pooled object coming back) builds nothing anew.
  // Forget drops a parked slot for good (the component goes).
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void ForgetBody(Rigidbody& rb);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void ForgetCollider(Collider& c);
  void MarkColliderDirty(ColliderSlot& slot);
  // Every change of a collider's owner goes through here, keeping the owners' lists.
  static void SetOwner(ColliderSlot& slot, BodySlot* owner);
  void MarkBodyDirty(BodySlot& slot);
  // Mass, inertia, gravity, frozen axes, swept collision: what changes without a rebuild.
  void ApplySettings(BodySlot& slot);
  void RefilterAll();

  // ---- the step ----
  void Step(float step);
  // Brings Bullet up to date with the scene (also before every query).
  void Sync();
  void ApplyPending(BodySlot& slot, float step);
  void ApplyAllPending(float step);
  // The body has forces, a move or damping waiting for the next step.
  void Attend(BodySlot& slot);
  void NoteAwakeBefore();
  void WriteBack();
  void NoteWrites();
  template <class Visit>
  void WalkBodies(std::vector<BodySlot*>& list, uint64_t walk, Visit visit);
  void Watch(SlotWatcher& watcher, ProxyTag& tag, Transform& t);

  // ---- contacts (contacts.cpp) ----
  void CollectContacts();
  void MarkChanged(const btCollisionObject* object);
  // Untouched since the last step's contacts, and asleep through this step (or static): Bullet
  // left its contact manifolds as they were.
  bool Frozen(const btCollisionObject* object) const;
  static void NoteCarriers(PairRecord& pair, const ContactEntry& found);
  static const btCollisionObject* CarrierOf(const Ref<Collider>& collider);
  void AddEntry(ColliderSlot* a, ColliderSlot* b, const btPersistentManifold* m, int order, int point);
  PendingEvent& BeginEvent(size_t first, size_t end);  // a new pair's run of freshEntries
  void RaiseEvents();
  static void ReserveDeliveryRoom();  // the receiver lists, made before the first contact

  // ---- joints (joints.cpp) ----
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  // Builds the joints whose bodies are both in the world now, drops those whose are not.
  void SyncJoints();
  // Before a body leaves the world: constraints never point at a body Bullet does not hold.
  void DropJointsOf(const btRigidBody* body);
  void DropJoint(JointSlot& slot);
  bool BuildJoint(JointSlot& slot);

  // ---- sleep (sleep.cpp) ----
  // Resting dynamic bodies may sleep (Bullet's deactivation) unless told otherwise.
  void SetUpSleeping();  // once, when the world is made
  void ApplyActivation(BodySlot& slot);
  void SetSleepingAllowed(bool allowed);
  // Wakes the sleeping bodies whose bounds meet this object's: what rested on it falls.
  void WakeAround(const btCollisionObject& object);

  // ---- queries (queries.cpp) ----
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
               QueryTriggerInteraction triggers);

  // ---- helpers (world_sync.cpp) ----
  void SyncOwnership();
  void SyncShapes();
  void PollCollider(ColliderSlot& slot);
  void RebuildCollider(ColliderSlot& slot);
  void RebuildBody(BodySlot& slot);  // its solids gathered by SyncShapes
  // teleport: placed there without the velocity of the move, kinematic or not.
  void SyncBodyPose(BodySlot& slot, bool teleport = false);
  void RemoveFromWorld(BodySlot& slot);
  void RemoveFromWorld(ColliderSlot& slot);
  void AddToWorld(BodySlot& slot);
  void AddToWorld(ColliderSlot& slot);
  void AddQueued();
  void SortBodies();
  void RefreshBounds();
  static void CatchUpPrediction(BodySlot& b);
  BodySlot* FindOwner(const Collider& c) const;
  btTransform BodyFrame(const BodySlot& slot) const;
  ColliderSlot* Resolve(const btCollisionObject* object, int childIndex) const;
  void GroupAndMask(const ColliderSlot& c, int& group, int& mask) const;
  void ReserveContactRoom();

  Engine& engine;
  // Counts every change to what Bullet holds: objects, pairs, manifolds and joints added or
  // taken out (Bullet's side counts those), and everything game code does to a body or collider
  // between steps (Disturb). Before the members that count into it.
  uint64_t changes = 0;
  void Disturb() { ++changes; }
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher;
  PairCache pairCache;  // before the broad phase that uses it, and after it goes
  btDbvtBroadphase broadphase;
  Solver solver;
  DynamicsWorld world;
  PairFilter filter;
  btEmptyShape emptyShape;
  LayerMatrix matrix;
  Vector3 gravity;
  bool queriesHitTriggers = true;

  std::vector<std::unique_ptr<BodySlot>> bodies;
  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<JointSlot>> joints;
  // Records set aside by ReserveRoom, never used yet: AddBody and AddCollider take these first.
  std::vector<std::unique_ptr<BodySlot>> spareBodies;
  std::vector<std::unique_ptr<ColliderSlot>> spareColliders;
  // Records set aside by ReserveRoomFor, each for one object's additions, by the object. Room for
  // objects gone (a level unloaded before its props broke) is dropped now and then.
  struct KeptRoom {
    Ref<GameObject> object;  // missing once the object is gone (another may reuse its address)
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<std::unique_ptr<ColliderSlot>> colliders;
  };
  std::unordered_map<const GameObject*, KeptRoom> keptRoom;
  size_t keptBodies = 0, keptColliders = 0;  // in keptRoom
  size_t keptPruneAt = 64;                   // rooms; then doubled
  KeptRoom* KeptRoomOf(const GameObject& object);
  void DropKeptRoom(const GameObject* object);
  void PruneKeptRoom();
  void AddSpares(std::vector<std::unique_ptr<BodySlot>>& toBodies,
                 std::vector<std::unique_ptr<ColliderSlot>>& toColliders, size_t bodyCount,
                 size_t colliderCount);
  void ReserveListRoom();
  std::unique_ptr<BodySlot> NewBodySlot(const GameObject& object);
  std::unique_ptr<ColliderSlot> NewColliderSlot(const GameObject& object);
  // Counts changes to which bodies exist, are in the world, and are kinematic: what a waiting
  // joint waits for.
  uint64_t bodyEpoch = 0;
  bool sleepingAllowed = true;
  // ---- a world at rest (AtRest) ----
  // `changes` as the last step ended, when everything was asleep through it; else kRestless.
  static constexpr uint64_t kRestless = ~0ull;
  uint64_t restingAt = kRestless;
  bool AtRest() const;
  void NoteRest(bool asleepAtStart);
  bool skipAtRest = true;    // off: every step walks everything, as Bullet's (tests compare the two)
  uint64_t stepsAtRest = 0;  // steps taken at rest so far
  // Colliders in the world on Bullet objects of their own that never sleep (those moving with a
  // body): while there is one, the world is never at rest.
  size_t awakeLoose = 0;
  // While SyncShapes rebuilds, additions to Bullet wait here (see AddQueued).
  bool queueAdds = false;
  std::vector<ProxyTag*> addQueue;
  std::vector<std::pair<uint64_t, ProxyTag*>> addOrder;  // AddQueued's, kept: deaths add in play
  bool ownershipDirty = false;
  bool bodiesUnsorted = false;
  bool anyDirty = false;
  // Bullet keeps a body's bounds from the start of the last step (and its predicted motion);
  // ray casts go by the bounds, so they are refreshed before the next one.
  bool boundsStale = false;
  uint64_t steps = 0;

  // Only what moved or was asked for since the last step is looked at (Sync, ApplyAllPending,
  // WriteBack): a sleeping body nothing touches costs the step no look at its own records.
  MoveWatch moves;  // of every registered body's and collider's transform
  std::vector<MoveWatcher*> movedScratch;
  std::vector<ColliderSlot*> pollList;  // Sync's, in the order of `colliders`
  std::vector<BodySlot*> poseList;      // Sync's, in the order of `bodies`
  std::vector<BodySlot*> attention;     // see Attend
  float attendedStep = -1.0f;           // every body's damping is worked out for this step
  std::vector<BodySlot*> awakeBefore;   // this step's bodies awake at its start
  std::vector<BodySlot*> writeQueue;    // WriteBack's
  std::vector<BodySlot*> writtenList;   // WriteBack's
  std::vector<BodySlot*> carried;       // WalkBodies': a heap by place in `bodies`
  uint64_t walks = 0;                   // WalkBodies' so far
  // Bullet objects (and records) taken apart so far: while none has gone since the pairs'
  // carriers were noted, those tell whether a pair is frozen (see Frozen).
  uint64_t objectsGone = 0;
  uint64_t objectsGoneAtContacts = ~0ull;

  // Contacts: the pairs touching after the last step, sorted by key, and scratch space. Events
  // are kept from step to step and only the first eventCount are this step's, so steady contact
  // reporting allocates nothing once the lists have grown.
  std::vector<PairRecord> pairs, nextPairs;
  std::vector<ContactEntry> entries;       // this step's, in Bullet's manifold order
  std::vector<ContactEntry> freshEntries;  // those of pairs not touching last step, sorted
  std::vector<uint8_t> pairSeen;           // per entry of `pairs`: still touching
  std::vector<PendingEvent> events;
  size_t eventCount = 0;
  std::vector<std::unique_ptr<BodySlot>> parkedBodies;  // index: the slot's own index
  std::vector<std::unique_ptr<ColliderSlot>> parkedColliders;
  std::vector<SolidPart> partsScratch;                    // RebuildBody's
  btAlignedObjectArray<const btCollisionObject*> nearby;  // WakeAround's (Bullet's heap: kept)
  std::vector<size_t> eventOrder;                         // ends before begins, each in the order found
  Collision toLo, toHi;                                   // what each side's hooks receive, filled per event
  PendingEvent& NextEvent();
};

// The world of the current engine, created on first use.
WorldImpl& CurrentWorld();
// The world of the current engine if it exists (none while the engine goes).
WorldImpl* ExistingWorld();

}  // namespace kb::physics_detail
