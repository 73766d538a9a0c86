// Resting bodies sleep: Bullet stops simulating an island of dynamic bodies that has moved less
// than its thresholds for half a second, so ragdolls, dropped weapons and broken pieces piling up
// along a course cost almost nothing. Deactivation is a function of the simulation alone, so a
// run still repeats step for step. Whatever game code does to a body (a velocity, a force, a
// move, a new setting) wakes it; so does the removal of what it rested on.
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"

namespace kb {

using physics_detail::BodySlot;

bool Rigidbody::IsSleeping() const {
  return _slot && _slot->body && _slot->inWorld && !_slot->body->isActive();
}

void Rigidbody::WakeUp() {
  if (!_slot || !_slot->body) return;
  _slot->world->Disturb();
  _slot->body->activate();
}

void PhysicsWorld::SetSleepingAllowed(bool allowed) {
  _impl->SetSleepingAllowed(allowed);
}

int PhysicsWorld::awakeBodyCount() const {
  int awake = 0;
  for (const auto& b : _impl->bodies) awake += b->inWorld && b->body->isActive();
  return awake;
}

namespace physics_detail {

// Below these speeds (m/s, rad/s) for half a second an island sleeps. Bullet's own defaults (0.8,
// 1.0) would stop a slowly settling ragdoll in mid-fall.
constexpr btScalar kSleepLinearSpeed = 0.12f;
constexpr btScalar kSleepAngularSpeed = 0.15f;
// How long an island stays under them before it sleeps. Bullet's own two seconds kept every
// settled piece of a broken prop in the narrow phase for 200 steps; a body that slow is at rest.
constexpr btScalar kSecondsBeforeSleep = 0.5f;
// Any step length: a prediction at rest does not depend on it.
constexpr btScalar kSomeStep = 0.01f;

void WorldImpl::SetUpSleeping() {
  gDeactivationTime = kSecondsBeforeSleep;  // Bullet reads it from one global
}

void WorldImpl::ApplyActivation(BodySlot& b) {
  if (!b.body) return;
  Disturb();
  b.body->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
  // Kinematic bodies are moved by game code: they stay awake to carry their moves to Bullet.
  if (b.kinematic || !sleepingAllowed) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
  }
}

void WorldImpl::SetSleepingAllowed(bool allowed) {
  if (sleepingAllowed == allowed) return;
  sleepingAllowed = allowed;
  for (auto& b : bodies) ApplyActivation(*b);
}

namespace {

// What the broad phase holds near a box: every object whose bounds there (as last refreshed,
// widened by the contact threshold) meet it.
struct NearbyProxies final : btBroadphaseAabbCallback {
  explicit NearbyProxies(btAlignedObjectArray<const btCollisionObject*>& into) : found(into) {}
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  btAlignedObjectArray<const btCollisionObject*>& found;
};

}  // namespace

// The sleeping bodies near the object are found through the broad phase, not by a look at every
// body. A sleeping body has not moved since its bounds there were last set (it sleeps before
// the step moves it, and whatever moves it wakes it), and those bounds hold its own: the broad
// phase finds every body the test below can pick, and a few more that it does not.
void WorldImpl::WakeAround(const btCollisionObject& object) {
  if (!object.getCollisionShape()) return;
  btVector3 lo, hi;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
  const btVector3 margin(0.05f, 0.05f, 0.05f);
  lo -= margin;
  hi += margin;
  const btVector3 slack(0.05f, 0.05f, 0.05f);  // more than enough: the bounds hold the body's
  nearby.clear();
  world.CatchUpBroadphase();
  NearbyProxies search(nearby);
  broadphase.aabbTest(lo - slack, hi + slack, search);
  for (int i = 0; i < nearby.size(); ++i) {
    const auto* tag = static_cast<const ProxyTag*>(nearby[i]->getUserPointer());
    BodySlot* b = tag ? tag->body : nullptr;
    if (!b || !b->inWorld || b->body.get() == &object || b->body->isActive()) continue;
    btVector3 blo, bhi;
    b->body->getAabb(blo, bhi);
    if (!TestAabbAgainstAabb2(lo, hi, blo, bhi)) continue;
    Disturb();
    b->body->activate();
  }
}

// The pose Bullet would have predicted in the steps the body slept through: from where it lies,
// at rest, worked out by Bullet itself (game code may have given the body a speed since).
void WorldImpl::CatchUpPrediction(BodySlot& b) {
  btRigidBody& body = *b.body;
  b.world->Disturb();
  SetPredictionSkipped(body, false);
  const btVector3 linear = body.getLinearVelocity(), angular = body.getAngularVelocity();
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.predictIntegratedTransform(kSomeStep, body.getInterpolationWorldTransform());
  body.setLinearVelocity(linear);
  body.setAngularVelocity(angular);
}

}  // namespace physics_detail
}  // namespace kb
