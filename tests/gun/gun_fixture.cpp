/*
 * Sets up a real scene with the gun in it, drives it by taps, frames or direct placement, and
 * reads back what was fired. Tuning goes into the gun template, so it has to come before the scene
 * load that copies it. The load is followed by one frame and a check that both singletons exist,
 * because the other helpers reach the gun through them.
 */
#include "gun_fixture.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/input.h"
#include "ui/UIManager.h"

namespace kb::test {

void GunTest::Configure(const Tuning& tuning) {
  LoadResult result;
  GameObject* root = game.engine().assets().LoadTemplate("templates/gun/Gun.json", &result);
  ASSERT_NE(root, nullptr) << result.error;
  tuning(*root->GetComponent<GunController>(), *root->GetComponent<BulletSystem>());
}

void GunTest::StartScene() {
  // Past the start-up window, so no splash covers the screen and eats the taps.
  if (Time::realtimeSinceStartup() < 8.5f) game.StepRealSeconds(8.5f);
  ASSERT_TRUE(game.LoadScene(0));
  game.StepFrames(1);
  ASSERT_TRUE(GunController::instance);
  ASSERT_TRUE(BulletSystem::instance);
}

void GunTest::Play() {
  // What the start button does: the menu goes, and play starts.
  if (UIManager::Instance) {
    UIManager::Instance->StartGameplay();
  } else {
    LevelManager::instance->StartLevelPlay();
    GameManager::Instance->StartGameplay();
  }
}

// Takes the difference of a running total, so shots from before the call don't count.
long long GunTest::Frame() {
  const long long before = GunController::ShotsFiredSinceLaunch();
  game.StepFrames(1);
  return GunController::ShotsFiredSinceLaunch() - before;
}

Vector2 GunTest::Centre() {
  return {Screen::width() * 0.5f, Screen::height() * 0.5f};
}

void GunTest::Press(Vector2 at) {
  Input::PointerDown(0, at);
}

void GunTest::Release(Vector2 at) {
  Input::PointerUp(0, at);
}

void GunTest::PlaceGun(Vector3 position, float theta) {
  Rigidbody& rb = body();
  rb.SetIsKinematic(true);
  // Turning about x by -theta points the barrel (the body's +z) at theta.
  gun().gunTr->SetPositionAndRotation(position, Quaternion::Euler(-theta, 0, 0));
  // Left-over motion is cleared so that it can't carry into the next shot.
  rb.SetVelocity({});
  rb.SetAngularVelocity({});
}

std::vector<BulletHandler*> GunTest::BulletsInUse() {
  std::vector<BulletHandler*> out;
  for (Transform* child : gun().transform().children())
    if (auto* b = child->gameObject().GetComponent<BulletHandler>()) out.push_back(b);
  return out;
}

std::vector<MuzzleEffectHandler*> GunTest::FlashesInUse() {
  std::vector<MuzzleEffectHandler*> out;
  for (Transform* child : gun().transform().children())
    if (auto* f = child->gameObject().GetComponent<MuzzleEffectHandler>()) out.push_back(f);
  return out;
}

// Searches the whole scene with inactive objects included, since spares are inactive and hang
// outside the gun's node.
int GunTest::BulletsMade() {
  int n = 0;
  for (GameObject* root : game.engine().activeScene().rootObjects())
    n += static_cast<int>(root->GetComponentsInChildren<BulletHandler>(true).size());
  return n;
}

}  // namespace kb::test
