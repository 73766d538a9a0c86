#pragma once
// Launches the bullets and muzzle flashes of every shot and places impact marks, reusing all
// three through first-in first-out pools: steady fire creates no objects once they have filled.
//
// A spare object is inactive under the session's bullet pool container; an object in use hangs
// under the gun's own node. Every move between the two keeps the world placement.
#include <cstdint>
#include <vector>

#include "platform/engine.h"

class BulletHandler;
class BulletImpactMarkHandler;
class MuzzleEffectHandler;

class BulletSystem : public kb::Component {
  KB_COMPONENT(BulletSystem)

 public:
  static kb::Ref<BulletSystem> instance;

  // ---- authored ----
  uint8_t bulletsPerFire = 0;
  kb::Ref<BulletHandler> bulletPfb;
  kb::Ref<MuzzleEffectHandler> muzzleEffectPfb;
  kb::Ref<BulletImpactMarkHandler> bulletImpactMarkPfb;
  float bulletSpeed = 12.0f;
  float bulletMarkVisibilityTime = 3.0f;
  float muzzleVisibilityTime = 3.0f;
  float oneSideMultipleFireAngleRange = 0.05f;
  kb::LayerMask targetLayer;
  kb::LayerMask bulletSensitiveLayer;
  kb::LayerMask bulletMarkLayer;

  // Spare bullets and muzzle flashes kept ready before one is taken.
  static constexpr uint8_t MinimumPoolCount = 3;

  // Launches bulletsPerFire bullets, each with a muzzle flash, from the gun's firing point.
  void Fire();
  // Shows an impact mark at a world point, turned by xRot degrees about its x axis.
  void BulletImpactMark(kb::Vector3 pos, float xRot);

  // Taking a spare (inactive; the flash comes back active) and putting one back.
  BulletHandler* PooledBullet();
  void SetPooledBullet(BulletHandler& bullet);
  MuzzleEffectHandler* PooledMuzzleEffect();
  void SetPooledMuzzleEffect(MuzzleEffectHandler& flash);
  BulletImpactMarkHandler* PooledBulletImpactMark();
  void SetPooledBulletImpactMark(BulletImpactMarkHandler& mark);

  // The spares, front first (the next to be taken).
  const std::vector<kb::Ref<BulletHandler>>& spareBullets() const { return _pooledBulletHandlers; }
  const std::vector<kb::Ref<MuzzleEffectHandler>>& spareMuzzleEffects() const { return _pooledMuzzleEffects; }
  const std::vector<kb::Ref<BulletImpactMarkHandler>>& spareImpactMarks() const {
    return _pooledBulletImpactMarks;
  }
  // The directions of the last shot.
  const std::vector<kb::Vector3>& firingDirections() const { return _firingDirs; }

 protected:
  void Awake() override;

 private:
  void GetFiringDirections();
  bool AimedAtTarget(kb::Vector3 direction) const;
  kb::Transform* PoolContainer() const;
  kb::Transform* InUseParent() const;
  template <class T>
  T* TakeTopped(std::vector<kb::Ref<T>>& pool, const kb::Ref<T>& templ);
  template <class T>
  void PutBack(std::vector<kb::Ref<T>>& pool, T& item);

  std::vector<kb::Ref<BulletHandler>> _pooledBulletHandlers;
  std::vector<kb::Ref<MuzzleEffectHandler>> _pooledMuzzleEffects;
  std::vector<kb::Ref<BulletImpactMarkHandler>> _pooledBulletImpactMarks;
  kb::Ref<kb::Transform> _firingPoint;
  // Refilled for every shot; kept between shots so firing allocates nothing.
  std::vector<kb::Vector3> _firingDirs;
};
