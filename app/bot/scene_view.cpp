#include "app/bot/scene_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "app/bot/sight.h"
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

// The bot looks, it does not ask the physics world: a ray cast between frames brings the
// world's bounds up to date, which changes how the next step goes, so a run with the bot would
// not replay without it. Each collider is taken as the box it fills in its own space (sight.h).
struct Seen {
  float distance = 0;
  const Collider* collider = nullptr;
};

Seen FirstAlong(const std::vector<SeenShape>& shapes, Vector3 origin, Vector3 direction, float range,
                LayerMask layers) {
  Seen seen;
  seen.distance = range;
  const SightRay ray(origin, direction, range);
  for (const SeenShape& shape : shapes) {
    if (!layers.Has(shape.layer) || !MayMeet(shape, ray)) continue;
    const float d = RayIntoBox(shape, ray);
    if (d >= 0 && d < seen.distance) seen = {d, shape.collider};
  }
  return seen;
}

LayerMask Solid() {
  LayerMask solid = LayerMask::Everything();
  solid.value &= ~((1u << kBulletLayer) | (1u << kGunLayer));
  return solid;
}

void LookAlongTheBarrel(SceneView& view, const std::vector<SeenShape>& shapes, Vector3 muzzle) {
  const Seen hit = FirstAlong(shapes, muzzle, view.barrel, kSightRange, Solid());
  if (!hit.collider) return;
  view.sightDistance = hit.distance;
  const GameObject& seen = hit.collider->gameObject();
  if (const auto* block = seen.GetComponentInParent<MultiplierReporter>()) {
    view.inSight = InSight::Multiplier;
    view.multiplierInSight = block->multiplier;
  } else if (seen.layer() == kEnemyLayer || seen.layer() == kBreakableLayer) {
    view.inSight = InSight::Target;
  } else {
    view.inSight = InSight::Course;
  }
}

// The colliders of the active objects under `object` (itself first), depth first in child order:
// the kinds that fill a box (the others the bot cannot see). The walk only enters active objects,
// so each one's own switch is all it asks.
void CollectColliders(const GameObject& object, std::vector<Ref<Collider>>& out) {
  static const TypeInfo* const boxes[] = {&BoxCollider::StaticType(), &CapsuleCollider::StaticType(),
                                          &SphereCollider::StaticType()};
  if (!object.activeSelf()) return;
  for (const auto& c : object.components()) {
    const TypeInfo* type = &c->Type();
    if (std::find(std::begin(boxes), std::end(boxes), type) != std::end(boxes))
      out.emplace_back(static_cast<Collider*>(c.get()));
  }
  for (const Transform* child : object.transform().children()) CollectColliders(child->gameObject(), out);
}

// The solid colliders of the scene that a shot or a fall can meet, as this look sees them. The
// whole scene is searched a few times a second (as pieces come and go); in between, the ones
// found are looked at where they stand now.
ShapeMemory& KnownShapes() {
  constexpr uint64_t kSearchEveryFrames = 10;
  static ShapeMemory known;
  static std::vector<Ref<Collider>> found;
  static const Scene* knownScene = nullptr;
  static uint64_t searchedAt = 0;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return known;
  const uint64_t frame = engine->clock().frameCount;
  if (knownScene != &engine->activeScene() || frame >= searchedAt + kSearchEveryFrames ||
      frame < searchedAt) {
    found.clear();
    for (const GameObject* root : engine->activeScene().rootObjects())
      if (root->activeInHierarchy()) CollectColliders(*root, found);
    known.Keep(found);
    knownScene = &engine->activeScene();
    searchedAt = frame;
  }
  return known;
}

const std::vector<SeenShape>& SolidShapes() {
  static std::vector<SeenShape> shapes;  // kept between looks: its room is reused
  shapes.clear();
  KnownShapes().SeeWhereTheyStand(shapes);
  return shapes;
}

// The level's finish, found once per level: a new level is a new object, and the old one's
// reference dies with it.
const LevelEnder* FindTheFinish(GameObject*& level) {
  static Ref<GameObject> knownLevel;
  static Ref<LevelEnder> knownEnder;
  level = knownLevel.Get();
  const LevelEnder* ender = knownEnder.Get();
  if (level && ender && level->activeInHierarchy() && ender->gameObject().activeInHierarchy()) return ender;
  level = GameObject::FindWithTag("Level");
  ender = level ? level->GetComponentInChildren<LevelEnder>() : nullptr;
  knownLevel = level;
  knownEnder = ender;
  return ender;
}

void LookAtTheCourse(SceneView& view) {
  GameObject* level = nullptr;
  const LevelEnder* ender = FindTheFinish(level);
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
  const Vector2 candidates[] = {Vector2{w * 0.5f, h * 0.3f}, Vector2{w * 0.5f, h * 0.5f},
                                Vector2{w * 0.25f, h * 0.4f}, Vector2{w * 0.75f, h * 0.4f}};
  UISystem* ui = UISystem::Find();
  if (!ui) return candidates[0];
  // The screen as it stands: laid out once, then every candidate tried on it.
  ui->LayOutForHitTests();
  Graphic* hits[std::size(candidates)] = {};
  ui->HitTestLaidOut(candidates, hits);
  for (size_t i = 0; i < std::size(candidates); ++i)
    if (!hits[i]) return candidates[i];
  return std::nullopt;
}

SceneView LookAtScene(bool alongTheBarrel) {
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
  // The scene is searched on its own beat whether the bot looks along the barrel or not, so what
  // it knows at a look does not depend on when it last looked.
  if (!alongTheBarrel || view.timeScale < 1.0f) {  // in slow motion the gun cannot fire
    KnownShapes();
    return view;
  }
  const std::vector<SeenShape>& shapes = SolidShapes();
  const Seen ground =
      FirstAlong(shapes, view.gunPosition, {0, -1, 0}, kNoGround, LayerMask::Of(kPlatformLayer));
  view.overGround = ground.collider != nullptr;
  view.height = view.overGround ? ground.distance : kNoGround;
  LookAlongTheBarrel(view, shapes, gun->firingPoint->position());
  return view;
}

std::vector<ButtonView> TappableButtons() {
  std::vector<ButtonView> buttons;
  UISystem* ui = UISystem::Find();
  if (!ui) return buttons;
  // The screen as it stands: laid out once, then every button's centre tried on it at once.
  ui->LayOutForHitTests();
  std::vector<const Button*> candidates;
  std::vector<Vector2> centres;
  for (Canvas* canvas : ui->canvases()) {
    if (!canvas || !canvas->gameObject().activeInHierarchy()) continue;
    for (Button* button : canvas->GetComponentsInChildren<Button>()) {
      const auto* rect = button->GetComponent<RectTransform>();
      if (!rect || !button->interactable) continue;
      candidates.push_back(button);
      centres.push_back(rect->placedScreenRect().center());
    }
  }
  std::vector<Graphic*> hits(centres.size());
  ui->HitTestLaidOut(centres, hits);
  for (size_t i = 0; i < candidates.size(); ++i)
    if (UISystem::ButtonAbove(hits[i]) == candidates[i])
      buttons.push_back({candidates[i]->gameObject().name(), centres[i]});
  return buttons;
}

}  // namespace kb::app
