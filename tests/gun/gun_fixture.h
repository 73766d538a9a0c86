#pragma once
// The shipped scene with the shipped gun, its tuning changed where a test needs it before the
// scene is built (the gun template is edited in place, so the scene's copy is made from it).
//
//   Configure([](GunController& g, BulletSystem& b) { g.fireType = FireType::Auto; });
//   StartScene();          // loads the scene and runs its first frame: the gun has registered
//   Play();                // what the start button does: the opening shot
//   Tap(3);                // pressed for 3 frames, then released
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gun/BulletHandler.h"
#include "gun/BulletSystem.h"
#include "gun/GunController.h"
#include "gun/MuzzleEffectHandler.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "support/dev_log_capture.h"
#include "support/headless_game.h"

namespace kb::test {

class GunTest : public ::testing::Test {
 public:
  using Tuning = std::function<void(GunController&, BulletSystem&)>;

 protected:
  // Edits the gun template before the scene is built; call before StartScene.
  void Configure(const Tuning& tuning);
  void StartScene();
  void Play();

  GunController& gun() { return *GunController::instance; }
  BulletSystem& bullets() { return *BulletSystem::instance; }
  Rigidbody& body() { return *gun().gunTr->GetComponent<Rigidbody>(); }

  // One frame; returns the shots fired in it.
  long long Frame();
  // Finger 0 goes down before the next frame (at the screen's centre unless given).
  void Press(Vector2 at = Centre());
  void Release(Vector2 at = Centre());
  static Vector2 Centre();

  // Places the gun body, its barrel at firing angle theta (degrees; 0 along the course, 90 up),
  // held still (kinematic) until its next shot.
  void PlaceGun(Vector3 position, float theta);
  // The bullets now in use (children of the gun's node), in child order.
  std::vector<BulletHandler*> BulletsInUse();
  std::vector<MuzzleEffectHandler*> FlashesInUse();
  // Every bullet that exists, spare or not.
  int BulletsMade();

  DevLogCapture devLog;
  HeadlessGame game;
};

}  // namespace kb::test
