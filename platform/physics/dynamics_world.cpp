// Bullet's step, trimmed to this game's bodies. Every rigid body here has a mass or is kinematic,
// so all of them are in Bullet's list of non-static bodies; none has a motion state; and only
// bullets sweep. What is left out changes no result of the step.
#include <cstring>

#include "platform/physics/world_impl.h"

namespace kb::physics_detail {

namespace {

// All four lanes +0.0, as btVector3's (0, 0, 0) has them.
bool ClearedToZero(const btVector3& v) {
  static const btVector3 zero(0, 0, 0);
  return std::memcmp(&v, &zero, sizeof v) == 0;
}

bool AsleepAtRest(const btRigidBody& body) {
  const btVector3 still(0, 0, 0);
  return body.getActivationState() == ISLAND_SLEEPING && body.getLinearVelocity() == still &&
         body.getAngularVelocity() == still;
}

}  // namespace

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* configuration,
                             uint64_t& changes)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), _changes(changes) {
  constexpr size_t kSweptBodies = 64;  // bullets in flight
  _swept.reserve(kSweptBodies);
}

// A step of a world at rest (see WorldImpl::AtRest). Every object was asleep (or static) through
// the last step and nothing has been done to it since: Bullet's step would predict no body (each
// lies at rest, its prediction skipped already), sweep none, refresh no bounds (none is awake),
// test no pair (both sides asleep), make the islands it made last time (the same objects, pairs
// and joints) and find each of them asleep again, move nothing and set no speed, force or hit
// fraction that is not what it is. Its broad phase would only re-sort its tree of settled
// objects a little (no pair changes): that is owed (see CatchUpBroadphase).
void DynamicsWorld::internalSingleStepSimulation(btScalar step) {
  if (!_atRest) {
    CatchUpBroadphase();
    btDiscreteDynamicsWorld::internalSingleStepSimulation(step);
    return;
  }
  if (m_internalPreTickCallback) (*m_internalPreTickCallback)(this, step);
  btDispatcherInfo& info = getDispatchInfo();
  info.m_timeStep = step;
  info.m_stepCount = 0;
  info.m_debugDraw = getDebugDrawer();
  ++_broadphaseOwed;
  getSolverInfo().m_timeStep = step;
  updateActions(step);
  if (m_internalTickCallback) (*m_internalTickCallback)(this, step);
}

namespace {

// The broad phase's step with nothing to do: no object in its moving tree or lists, its settled
// tree re-sorted to the end, no clean-up due, no updates left to count down.
bool Idle(const btDbvtBroadphase& b) {
  for (int stage = 0; stage < btDbvtBroadphase::STAGECOUNT; ++stage)  // the last list is the settled tree's
    if (b.m_stageRoots[stage]) return false;
  return !b.m_sets[0].m_root && b.m_fixedleft == 0 && !b.m_needcleanup && !b.m_deferedcollide &&
         b.m_updates_call == 0 && b.m_updates_done == 0;
}

}  // namespace

// Each step owed is the broad phase's own step, taken now. Once it is idle, what each further
// step changes is only its stage (in turn) and its step count, and they are set as that many
// steps would set them.
void DynamicsWorld::CatchUpBroadphase() {
  auto& b = *static_cast<btDbvtBroadphase*>(getBroadphase());
  while (_broadphaseOwed > 0) {
    if (Idle(b)) {
      b.m_stageCurrent =
          static_cast<int>((b.m_stageCurrent + _broadphaseOwed) % btDbvtBroadphase::STAGECOUNT);
      b.m_pid += static_cast<int>(_broadphaseOwed);
      b.m_newpairs = 1;
      b.m_updates_ratio = 0;
      _broadphaseOwed = 0;
      return;
    }
    computeOverlappingPairs();
    --_broadphaseOwed;
  }
}

// Nothing is awake to be pulled at rest.
void DynamicsWorld::applyGravity() {
  if (!_atRest) btDiscreteDynamicsWorld::applyGravity();
}

void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  CatchUpBroadphase();
  ++_changes;
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
  CatchUpBroadphase();
  ++_changes;
  btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void DynamicsWorld::addConstraint(btTypedConstraint* constraint, bool disableCollisions) {
  ++_changes;
  btDiscreteDynamicsWorld::addConstraint(constraint, disableCollisions);
}

void DynamicsWorld::removeConstraint(btTypedConstraint* constraint) {
  ++_changes;
  btDiscreteDynamicsWorld::removeConstraint(constraint);
}

// Bullet damps every dynamic body's speed and predicts its next pose at the start of each step,
// asleep or not. A body asleep at rest has no speed to damp and its prediction is where it lies;
// that predicted pose is read by nothing in a step until the body wakes (and a waking body is
// predicted again first), only by a bounds refresh between steps, which catches it up (see
// WorldImpl::CatchUpPrediction).
void DynamicsWorld::predictUnconstraintMotion(btScalar step) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    const bool ours = body->getUserPointer() != nullptr;
    if (ours && AsleepAtRest(*body)) {
      if (!PredictionSkipped(*body)) SetPredictionSkipped(*body, true);
      continue;
    }
    if (ours && PredictionSkipped(*body)) SetPredictionSkipped(*body, false);
    body->applyDamping(step);
    body->predictIntegratedTransform(step, body->getInterpolationWorldTransform());
  }
}

// Bullet predicts every awake body's pose again to see whether it moves far enough to sweep; a
// body without swept collision never does, so only the swept ones are looked at.
void DynamicsWorld::createPredictiveContacts(btScalar step) {
  releasePredictiveContacts();
  _swept.clear();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getCcdSquareMotionThreshold() != 0.0f)
      _swept.push_back(body);
    else if (body->getHitFraction() != 1.0f)  // written only when it changes: a sleeping pile stays clean
      body->setHitFraction(1.0f);
  }
  if (!_swept.empty()) createPredictiveContactsInternal(_swept.data(), static_cast<int>(_swept.size()), step);
}

// Bullet walks every collision object (the whole static course) for the kinematic bodies, and
// works out each one's velocity from the pose it had and the pose it has (an animated limb's:
// an inverse, a quaternion and an arc cosine). Within the step only the solver reads the velocity
// of a kinematic body that never sleeps, and only of those it is given (in touch with a moving
// body, or joined to one); the game reads it after. So only the two poses are kept here, and
// the velocity is worked out by Bullet's own code from them when first read (SettleVelocity):
// the same numbers, for the few that are read. A new step's poses replace the last ones unread.
void DynamicsWorld::saveKinematicState(btScalar step) {
  if (_atRest) return;  // no kinematic body is awake
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
    const auto* tag = static_cast<const ProxyTag*>(body->getUserPointer());
    BodySlot* slot = tag ? tag->body : nullptr;
    if (!slot || step == 0.0f || body->getActivationState() != DISABLE_DEACTIVATION) {
      if (slot) slot->velocityDue = false;
      body->saveKinematicState(step);
      continue;
    }
    slot->velocityDue = true;
    slot->dueStep = step;
    slot->dueFrom = body->getInterpolationWorldTransform();
    slot->dueTo = body->getWorldTransform();
    body->setInterpolationWorldTransform(slot->dueTo);
  }
}

void SettleVelocity(BodySlot& slot) {
  if (!slot.velocityDue) return;
  slot.velocityDue = false;
  slot.world->Disturb();
  btRigidBody& body = *slot.body;
  const btTransform pose = body.getWorldTransform(), interpolated = body.getInterpolationWorldTransform();
  body.setWorldTransform(slot.dueTo);
  body.setInterpolationWorldTransform(slot.dueFrom);
  body.saveKinematicState(slot.dueStep);
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(interpolated);
}

void SettleVelocity(const btCollisionObject* object) {
  const auto* tag = object ? static_cast<const ProxyTag*>(object->getUserPointer()) : nullptr;
  if (tag && tag->body && tag->body->velocityDue) SettleVelocity(*tag->body);
}

btScalar Solver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                            int numManifolds, btTypedConstraint** constraints, int numConstraints,
                            const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                            btDispatcher* dispatcher) {
  for (int i = 0; i < numManifolds; ++i) {
    SettleVelocity(manifolds[i]->getBody0());
    SettleVelocity(manifolds[i]->getBody1());
  }
  for (int i = 0; i < numConstraints; ++i) {
    SettleVelocity(&constraints[i]->getRigidBodyA());
    SettleVelocity(&constraints[i]->getRigidBodyB());
  }
  return btSequentialImpulseConstraintSolver::solveGroup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer, dispatcher);
}

// Bullet finds a body in its list of moving bodies by a search from the start, at every
// removal: a course torn down body by body took time in the square of its size. Each body
// knows its place instead; the list changes just as Bullet's own removal changes it (the last
// body takes the place of the one removed).
void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  CatchUpBroadphase();
  ++_changes;
  const int before = m_nonStaticRigidBodies.size();
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  const auto* tag = static_cast<const ProxyTag*>(body->getUserPointer());
  if (tag && tag->body && m_nonStaticRigidBodies.size() == before + 1) tag->body->nonStaticIndex = before;
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  CatchUpBroadphase();
  ++_changes;
  const auto* tag = static_cast<const ProxyTag*>(body->getUserPointer());
  BodySlot* slot = tag ? tag->body : nullptr;
  const int at = slot ? slot->nonStaticIndex : -1;
  if (at < 0 || at >= m_nonStaticRigidBodies.size() || m_nonStaticRigidBodies[at] != body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    return;
  }
  m_nonStaticRigidBodies.removeAtIndex(at);
  slot->nonStaticIndex = -1;
  if (at < m_nonStaticRigidBodies.size()) {
    const auto* moved = static_cast<const ProxyTag*>(m_nonStaticRigidBodies[at]->getUserPointer());
    if (moved && moved->body) moved->body->nonStaticIndex = at;
  }
  btCollisionWorld::removeCollisionObject(body);
}

// Bullet sets the force totals of every moving body to zero after each step, and the speeds of
// every sleeping one, asleep or not: here only what is not zero already is written, so that a
// sleeping pile's bodies are read but not written at every step (same values; only Bullet's
// revision count of a body, which nothing here reads, no longer counts those writes).
void DynamicsWorld::clearForces() {
  if (_atRest) return;  // every force was cleared at the end of the last step, and none added since
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!ClearedToZero(body->getTotalForce()) || !ClearedToZero(body->getTotalTorque())) body->clearForces();
  }
}

void DynamicsWorld::updateActivationState(btScalar step) {
  _awakeAfter = 0;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body) continue;
    body->updateDeactivation(step);
    if (!body->wantsSleeping()) {
      if (body->getActivationState() != DISABLE_DEACTIVATION) body->setActivationState(ACTIVE_TAG);
      ++_awakeAfter;
      continue;
    }
    if (body->isStaticOrKinematicObject()) {
      body->setActivationState(ISLAND_SLEEPING);
      continue;
    }
    if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
    if (body->getActivationState() == ISLAND_SLEEPING) {
      if (!ClearedToZero(body->getAngularVelocity())) body->setAngularVelocity(btVector3(0, 0, 0));
      if (!ClearedToZero(body->getLinearVelocity())) body->setLinearVelocity(btVector3(0, 0, 0));
    } else {
      ++_awakeAfter;
    }
  }
}

// Poses are written back by WorldImpl::WriteBack, not through motion states.
void DynamicsWorld::synchronizeMotionStates() {}

}  // namespace kb::physics_detail
