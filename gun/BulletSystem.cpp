/*
 * Turns one Fire call into bullets and muzzle flashes, and keeps spent objects for reuse. Fire
 * picks the directions, tests each for a visible target, then takes a bullet and a flash from
 * their pools and starts both at the muzzle. Bullets and impact marks hand themselves back through
 * the SetPooled methods, and a bullet that strikes a marked layer asks for a mark through
 * BulletImpactMark. Awake has to run before the first shot, since it publishes the instance and
 * copies the firing point from the GunController on the same object.
 */
#include "gun/BulletSystem.h"

#include "common/Extensions.h"
#include "game/GameManager.h"
#include "gun/BulletHandler.h"
#include "gun/BulletImpactMarkHandler.h"
#include "gun/GunController.h"
#include "gun/MuzzleEffectHandler.h"
#include "platform/memory.h"
#include "platform/physics.h"
#include "platform/physics/physics_world.h"

using AddOns::Extensions;

kb::Ref<BulletSystem> BulletSystem::instance;

KB_REGISTER(BulletSystem, s) {
  s.Field("bulletsPerFire", &BulletSystem::bulletsPerFire);
  s.Field("bulletPfb", &BulletSystem::bulletPfb);
  s.Field("muzzleEffectPfb", &BulletSystem::muzzleEffectPfb);
  s.Field("bulletImpactMarkPfb", &BulletSystem::bulletImpactMarkPfb);
  s.Field("bulletSpeed", &BulletSystem::bulletSpeed);
  s.Field("bulletMarkVisibilityTime", &BulletSystem::bulletMarkVisibilityTime);
  s.Field("muzzleVisibilityTime", &BulletSystem::muzzleVisibilityTime);
  s.Field("oneSideMultipleFireAngleRange", &BulletSystem::oneSideMultipleFireAngleRange);
  s.Field("targetLayer", &BulletSystem::targetLayer);
  s.Field("bulletSensitiveLayer", &BulletSystem::bulletSensitiveLayer);
  s.Field("bulletMarkLayer", &BulletSystem::bulletMarkLayer);
}

namespace {

// Enough for a long burst of fire, so the pools grow without moving their storage.
constexpr size_t kPoolReserve = 32;
// Copies of each template whose storage is set aside: more than a level's pools grow to.
constexpr size_t kReservedCopies = 12;

}  // namespace

void BulletSystem::Awake() {
  instance = this;
  _pooledBulletHandlers.clear();
  _pooledMuzzleEffects.clear();
  _pooledBulletImpactMarks.clear();
  _pooledBulletHandlers.reserve(kPoolReserve);
  _pooledMuzzleEffects.reserve(kPoolReserve);
  _pooledBulletImpactMarks.reserve(kPoolReserve);
  // Spares wait under the pool container and what is in use hangs under the gun: room for all
  // three pools under both, so moving between them allocates nothing.
  // A bullet copy's body and ball join the physics world in the pool or, made inactive, under the
  // gun when first fired: the world's records for them are kept under both.
  kb::PhysicsWorld* physics = &kb::PhysicsWorld::Current();
  if (kb::Transform* container = PoolContainer()) {
    kb::Memory::ReserveChildSlots(*container, 3 * kPoolReserve);
    if (physics) physics->ReserveRoomFor(container->gameObject(), kReservedCopies, kReservedCopies);
  }
  if (auto* gun = GetComponent<GunController>()) {
    // Read once here: a firing point assigned to the gun later is not picked up, and without one
    // Fire launches nothing.
    _firingPoint = gun->firingPoint;
    kb::Memory::ReserveChildSlots(gun->transform(), 3 * kPoolReserve);
    if (physics) physics->ReserveRoomFor(gun->gameObject(), kReservedCopies, kReservedCopies);
  }
  // The pools fill while the level plays; the storage of what they make is set aside now.
  if (bulletPfb) {
    kb::Memory::ReserveCopies(bulletPfb->gameObject(), kReservedCopies);
    kb::Rigidbody::SetAsideConstraintLists(kReservedCopies);  // a bullet has one body
  }
  if (muzzleEffectPfb) kb::Memory::ReserveCopies(muzzleEffectPfb->gameObject(), kReservedCopies);
  if (bulletImpactMarkPfb) kb::Memory::ReserveCopies(bulletImpactMarkPfb->gameObject(), kReservedCopies);
}

kb::Transform* BulletSystem::PoolContainer() const {
  return GameManager::Instance ? GameManager::Instance->bulletPoolContainer.Get() : nullptr;
}

kb::Transform* BulletSystem::InUseParent() const {
  return GunController::instance ? &GunController::instance->transform() : nullptr;
}

void BulletSystem::Fire() {
  if (bulletsPerFire == 0) return;
  // Runs before the firing point is checked, so the stored directions are refreshed even when
  // nothing can be launched.
  GetFiringDirections();
  if (!_firingPoint) return;
  const kb::Vector3 from = _firingPoint->position();
  const kb::Quaternion turn = _firingPoint->rotation();
  for (const kb::Vector3& d : _firingDirs) {
    const bool aimed = AimedAtTarget(d);
    if (BulletHandler* bullet = PooledBullet()) {
      // The order matters: Initialize probes from the bullet's transform, so the bullet is placed
      // first. It is also activated first, because Awake clears the flying flag that Initialize
      // sets.
      bullet->transform().SetPositionAndRotation(from, turn);
      bullet->gameObject().SetActive(true);
      bullet->Initialize(d * bulletSpeed, aimed);
    }
    if (MuzzleEffectHandler* flash = PooledMuzzleEffect()) {
      flash->transform().SetPositionAndRotation(from, turn);
      flash->visibilityTime = muzzleVisibilityTime;
      flash->Play();
    }
  }
}

// True when the first thing in the bullet's way is a target the player can see. The ray stops at
// whatever is on bulletSensitiveLayer, so an obstacle on that layer hides a target behind it. The
// caller must have checked _firingPoint.
bool BulletSystem::AimedAtTarget(kb::Vector3 direction) const {
  kb::RaycastHit hit;
  if (!kb::Physics::Raycast(_firingPoint->position(), direction, hit, kb::Physics::Infinity,
                            bulletSensitiveLayer, kb::QueryTriggerInteraction::Ignore))
    return false;
  const kb::GameObject* o = hit.gameObject();
  return o && Extensions::Contains(targetLayer, o->layer()) &&
         Extensions::InCameraView(o->transform().position());
}

void BulletSystem::GetFiringDirections() {
  if (bulletsPerFire == 0) return;
  _firingDirs.resize(bulletsPerFire);
  const kb::Vector3 f = _firingPoint ? _firingPoint->forward() : kb::Vector3::forward();
  // A single bullet goes exactly where the gun points; scatter applies from two bullets up.
  if (bulletsPerFire == 1) {
    _firingDirs[0] = f;
    return;
  }
  for (kb::Vector3& d : _firingDirs) {
    const float rx = Extensions::NegativePositiveRandom(oneSideMultipleFireAngleRange);
    const float ry = Extensions::NegativePositiveRandom(oneSideMultipleFireAngleRange);
    const float rz = Extensions::NegativePositiveRandom(oneSideMultipleFireAngleRange);
    // The offsets are added axis by axis: forward {0, 0, 1} with draws of 0.03, -0.02 and 0.01
    // gives {0.03, -0.02, 1.01}. Fire multiplies this vector by bulletSpeed as it stands.
    d = f + kb::Vector3{rx, ry, rz};
  }
}

// Tops the pool up to MinimumPoolCount spares, then takes the front one out to the gun's node.
template <class T>
T* BulletSystem::TakeTopped(std::vector<kb::Ref<T>>& pool, const kb::Ref<T>& templ) {
  // Empty references would count as spares and could be handed out as null.
  std::erase_if(pool, [](const kb::Ref<T>& r) { return !r; });
  // With two spares left, one copy is made to reach three, and two remain after the take. Topping
  // up before the take means a pool with a template is not empty below.
  while (pool.size() < MinimumPoolCount) {
    if (!templ) {
      kb::Log::Error("BulletSystem on " + gameObject().name() + ": a pool has no template to fill it from");
      break;
    }
    T& made = kb::Instantiate(*templ, PoolContainer());
    pool.emplace_back(&made);
    made.gameObject().SetActive(false);
  }
  // Without a template, spares that are already waiting are still handed out; null is returned
  // just when there are none.
  if (pool.empty()) return nullptr;
  // The pointer is taken before the erase, which shifts the remaining references forward.
  T* taken = pool.front().Get();
  pool.erase(pool.begin());
  taken->transform().SetParent(InUseParent(), true);
  return taken;
}

// Returns an item to the back of its pool, so the one that has rested longest is reused next. An
// item must be returned once per use: a second return would list it twice, and two later takes
// could receive the same object.
template <class T>
void BulletSystem::PutBack(std::vector<kb::Ref<T>>& pool, T& item) {
  item.transform().SetParent(PoolContainer(), true);
  item.gameObject().SetActive(false);
  pool.emplace_back(&item);
}

BulletHandler* BulletSystem::PooledBullet() {
  return TakeTopped(_pooledBulletHandlers, bulletPfb);
}

void BulletSystem::SetPooledBullet(BulletHandler& bullet) {
  PutBack(_pooledBulletHandlers, bullet);
}

MuzzleEffectHandler* BulletSystem::PooledMuzzleEffect() {
  MuzzleEffectHandler* flash = TakeTopped(_pooledMuzzleEffects, muzzleEffectPfb);
  // Fire calls Play on the flash directly, so it has to be active by the time it is returned.
  if (flash) flash->gameObject().SetActive(true);
  return flash;
}

void BulletSystem::SetPooledMuzzleEffect(MuzzleEffectHandler& flash) {
  PutBack(_pooledMuzzleEffects, flash);
}

BulletImpactMarkHandler* BulletSystem::PooledBulletImpactMark() {
  std::erase_if(_pooledBulletImpactMarks, [](const auto& r) { return !r; });
  // Marks are not topped up to MinimumPoolCount like the other pools; one is made when none is
  // waiting.
  if (_pooledBulletImpactMarks.empty()) {
    if (!bulletImpactMarkPfb) {
      kb::Log::Error("BulletSystem on " + gameObject().name() + ": no impact mark template");
      return nullptr;
    }
    _pooledBulletImpactMarks.emplace_back(&kb::Instantiate(*bulletImpactMarkPfb));
  }
  BulletImpactMarkHandler* mark = _pooledBulletImpactMarks.front().Get();
  _pooledBulletImpactMarks.erase(_pooledBulletImpactMarks.begin());
  mark->transform().SetParent(InUseParent(), true);
  return mark;
}

void BulletSystem::SetPooledBulletImpactMark(BulletImpactMarkHandler& mark) {
  PutBack(_pooledBulletImpactMarks, mark);
}

void BulletSystem::BulletImpactMark(kb::Vector3 pos, float xRot) {
  BulletImpactMarkHandler* mark = PooledBulletImpactMark();
  if (!mark) return;
  // Activated before Initialize, which starts the particles and the timer that Update counts down.
  mark->gameObject().SetActive(true);
  mark->transform().SetPosition(pos);
  mark->Initialize(xRot, bulletMarkVisibilityTime);
}
