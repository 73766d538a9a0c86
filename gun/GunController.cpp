#include "gun/GunController.h"

#include "game/GameManager.h"

kb::Ref<GunController> GunController::instance;

KB_REGISTER(GunController, s) {
  s.Field("gunTr", &GunController::gunTr);
  s.Field("camPosOffset", &GunController::camPosOffset);
  s.Operation("Fire", &GunController::Fire);
}

void GunController::Awake() {
  instance = this;
}

void GunController::Start() {
  if (GameManager::Instance) GameManager::Instance->InitializeGun(*this);
}

void GunController::Fire() {
  if (!canFire) return;
  // The shot itself (bullet system, height probe, recoil) belongs to the gun's firing code;
  // until it exists a permitted shot has no effect on the world.
}
