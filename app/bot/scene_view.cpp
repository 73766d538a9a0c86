#include "app/bot/scene_view.h"

#include <cmath>

#include "game/LevelEnder.h"
#include "game/MultiplierReporter.h"
#include "gun/GunController.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace kb::app {
namespace {

constexpr int kPlatformLayer = 7;
constexpr int kBreakableLayer = 8;
constexpr int kEnemyLayer = 10;
constexpr int kBulletLayer = 9;
constexpr int kGunLayer = 6;
constexpr float kSightRange = 60.0f;  // about as far as a bullet flies before it is retired
constexpr float kNoGround = 1000.0f;

void LookAlongTheBarrel(SceneView& view, Vector3 muzzle) {
  LayerMask solid = LayerMask::Everything();
  solid.value &= ~((1u << kBulletLayer) | (1u << kGunLayer));
  RaycastHit hit;
  if (!Physics::Raycast(muzzle, view.barrel, hit, kSightRange, solid, QueryTriggerInteraction::Ignore))
    return;
  view.sightDistance = hit.distance;
  const GameObject* seen = hit.gameObject();
  if (!seen) return;
  if (const auto* block = seen->GetComponentInParent<MultiplierReporter>()) {
    view.inSight = InSight::Multiplier;
    view.multiplierInSight = block->multiplier;
  } else if (seen->layer() == kEnemyLayer || seen->layer() == kBreakableLayer) {
    view.inSight = InSight::Target;
  } else {
    view.inSight = InSight::Course;
  }
}

void LookAtTheCourse(SceneView& view) {
  GameObject* level = GameObject::FindWithTag("Level");
  if (!level) return;
  const LevelEnder* ender = level->GetComponentInChildren<LevelEnder>();
  if (!ender) return;
  view.hasCourse = true;
  view.startZ = level->transform().position().z;
  view.finishZ = ender->multiplierBlocksContainer ? ender->multiplierBlocksContainer->position().z
                                                  : ender->transform().position().z;
}

}  // namespace

// A point low on the screen, off the gun and clear of the interface, as a thumb would tap.
std::optional<Vector2> FreeScreenPoint() {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  UISystem* ui = UISystem::Find();
  for (const Vector2 candidate : {Vector2{w * 0.5f, h * 0.3f}, Vector2{w * 0.5f, h * 0.5f},
                                  Vector2{w * 0.25f, h * 0.4f}, Vector2{w * 0.75f, h * 0.4f}})
    if (!ui || !ui->IsOverInterface(candidate)) return candidate;
  return std::nullopt;
}

SceneView LookAtScene() {
  SceneView view;
  view.timeScale = Time::timeScale();
  view.gameTime = Time::timeSinceLevelLoad();
  LookAtTheCourse(view);
  const GunController* gun = GunController::instance.Get();
  if (!gun || !gun->gunTr || !gun->firingPoint) return view;
  view.hasGun = true;
  view.gunPosition = gun->gunTr->position();
  view.barrel = gun->firingPoint->forward().normalized();
  view.kick = (gun->gunTr->forward() * -1.0f).normalized();
  RaycastHit ground;
  view.overGround = Physics::Raycast(view.gunPosition, {0, -1, 0}, ground, kNoGround,
                                     LayerMask::Of(kPlatformLayer), QueryTriggerInteraction::Ignore);
  view.height = view.overGround ? ground.distance : kNoGround;
  LookAlongTheBarrel(view, gun->firingPoint->position());
  return view;
}

std::vector<ButtonView> TappableButtons() {
  std::vector<ButtonView> buttons;
  UISystem* ui = UISystem::Find();
  if (!ui) return buttons;
  for (Canvas* canvas : ui->canvases()) {
    if (!canvas || !canvas->gameObject().activeInHierarchy()) continue;
    for (Button* button : canvas->GetComponentsInChildren<Button>()) {
      const auto* rect = button->GetComponent<RectTransform>();
      if (!rect || !button->interactable) continue;
      const Vector2 centre = rect->screenRect().center();
      if (ui->ButtonAt(centre) == button) buttons.push_back({button->gameObject().name(), centre});
    }
  }
  return buttons;
}

}  // namespace kb::app
