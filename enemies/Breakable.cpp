/*
 * Awake puts the prop into its intact state and reserves storage for what a break will add. A
 * collision with an object tagged Bullet leads to Break, which `_broken` lets through once. Break
 * swaps the models and hands each piece to Scatter, which gives it physics and moves it out of the
 * prop. On a killing prop it also adds a trigger volume, whose enabled flag tells OnTriggerEnter
 * whether the one catch is still to come.
 */
#include "enemies/Breakable.h"

#include <cmath>

#include "enemies/ThugCharacterHandler.h"
#include "game/GameManager.h"
#include "platform/memory.h"
#include "platform/physics/physics_world.h"
#include "ui/HapticsManager.h"

KB_REGISTER(Breakable, s) {
  s.Field("blocksMassAfterBreak", &Breakable::blocksMassAfterBreak);
  s.Field("explosionPower", &Breakable::explosionPower);
  s.Field("singleModel", &Breakable::singleModel);
  s.Field("piecesContainer", &Breakable::piecesContainer);
  s.Field("onBreak", &Breakable::onBreak);
  s.Field("breakingPS", &Breakable::breakingPS);
  s.Field("killOnBreak", &Breakable::killOnBreak);
  s.Field("killingRange", &Breakable::killingRange);
  s.Check([](const Breakable& prop) -> std::string {
    // A returned text is the error. ActivateTriggerDetection adds its rigid body without looking
    // for an existing one.
    if (prop.killOnBreak && prop.gameObject().GetComponent<kb::Rigidbody>())
      return "the killing prop \"" + prop.gameObject().name() +
             "\" has a rigid body of its own; its kill volume brings one at the break";
    return "";
  });
}

namespace {

constexpr int BreakableLayer = 8;
constexpr int LoosePieceLayer = 0;
constexpr int BreakHapticsIntensity = 35;

// Uniform over the unit sphere.
kb::Vector3 RandomDirection() {
  // Bands of equal height on a sphere have equal area, so a uniform height with a uniform angle
  // favours no direction. `ring` is the circle's radius at that height: 0.8 at z = 0.6.
  const float z = kb::Random::Range(-1.0f, 1.0f);
  const float angle = kb::Random::Range(0.0f, 2.0f * kb::Mathf::PI);
  const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {ring * std::cos(angle), ring * std::sin(angle), z};
}

}  // namespace

void Breakable::Awake() {
  gameObject().SetLayer(BreakableLayer);
  gameObject().SetTag("Breakable");
  // Direct children only; deeper descendants keep their layers.
  for (kb::Transform* child : transform().children()) child->gameObject().SetLayer(BreakableLayer);
  if (singleModel) singleModel->gameObject().SetActive(true);
  if (piecesContainer) piecesContainer->gameObject().SetActive(false);
  _broken = false;
  // Looked up now because a killing prop has a second box collider after its break.
  _solid = GetComponent<kb::BoxCollider>();
  ReserveForBreak();
}

// The break adds a rigid body and a collider to every piece (and a killing prop its volume):
// their storage is set aside now, so breaking in play allocates none.
void Breakable::ReserveForBreak() {
  auto* physics = kb::Engine::Current().FindSystem<kb::PhysicsWorld>();
  if (killOnBreak) {
    kb::Memory::ReserveComponents<kb::BoxCollider>(1);
    kb::Memory::ReserveComponents<kb::Rigidbody>(1);
    // Two slots for the box collider and the rigid body that ActivateTriggerDetection adds.
    kb::Memory::ReserveComponentSlots(gameObject(), 2);
    if (physics) physics->ReserveRoomFor(gameObject(), 1, 1);
  }
  if (!piecesContainer) return;
  const size_t pieces = static_cast<size_t>(piecesContainer->childCount());
  kb::Memory::ReserveComponents<kb::Rigidbody>(pieces);
  kb::Memory::ReserveComponents<kb::MeshCollider>(pieces);
  for (kb::Transform* piece : piecesContainer->children()) {
    // Scatter adds a rigid body and a mesh collider to each piece.
    kb::Memory::ReserveComponentSlots(piece->gameObject(), 2);
    if (physics) physics->ReserveRoomFor(piece->gameObject(), 1, 1);
  }
  if (kb::Transform* container = GameManager::BrokenPiecesContainer())
    kb::Memory::ReserveChildSlots(*container, pieces);
}

void Breakable::OnCollisionEnter(const kb::Collision& collision) {
  const kb::GameObject* other = collision.gameObject.Get();
  if (other && other->CompareTag("Bullet") && !_broken) Break();
}

void Breakable::Break() {
  if (_broken) return;
  onBreak.Invoke();
  if (breakingPS) breakingPS->Play();
  // Set before the kill volume is armed, since OnTriggerEnter ignores contacts while this is
  // false.
  _broken = true;
  if (killOnBreak) ActivateTriggerDetection();
  if (singleModel) singleModel->gameObject().SetActive(false);
  if (piecesContainer) piecesContainer->gameObject().SetActive(true);
  if (_solid) _solid->SetEnabled(false);
  HapticsManager::PlayHaptics(HapticsType::Medium, BreakHapticsIntensity);
  // Backwards: each piece leaves the container as it goes.
  if (piecesContainer)
    for (int i = piecesContainer->childCount() - 1; i >= 0; --i) Scatter(piecesContainer->GetChild(i));
}

// Sets the velocity directly instead of applying a force, so the launch speed is `explosionPower`
// whatever the mass.
void Breakable::Scatter(kb::Transform& piece) {
  kb::Rigidbody& body = piece.gameObject().AddComponent<kb::Rigidbody>();
  piece.gameObject().SetLayer(LoosePieceLayer);
  piece.gameObject().AddComponent<kb::MeshCollider>().SetConvex(true);
  body.SetMass(blocksMassAfterBreak);
  body.SetAngularDrag(0.0f);
  body.SetVelocity(RandomDirection() * explosionPower);
  // This shortens the container's child list, hence the descending loop in Break: counting up
  // through three pieces would leave the middle one behind.
  piece.SetParent(GameManager::BrokenPiecesContainer(), true);
}

void Breakable::ActivateTriggerDetection() {
  kb::BoxCollider& volume = gameObject().AddComponent<kb::BoxCollider>();
  _killingDetectionTrigger = volume;
  // Kept off until it is a trigger of the right size, so it is never live as a solid box.
  volume.SetEnabled(false);
  volume.SetIsTrigger(true);
  // Centred on the prop's origin, so a range of 4 reaches 2 units to each side.
  volume.SetSize(kb::Vector3::one() * killingRange);
  volume.SetCenter(kb::Vector3::zero());
  volume.SetEnabled(true);
  gameObject().AddComponent<kb::Rigidbody>().SetIsKinematic(true);
}

void Breakable::OnTriggerEnter(const kb::TriggerContact& contact) {
  if (!_broken) return;
  // Several characters can come into the volume in one step: it catches only the first.
  if (!_killingDetectionTrigger || !_killingDetectionTrigger->enabled()) return;
  // The handler is looked for on the touching object itself, so a limb that carries none is passed
  // over.
  const kb::GameObject* other = contact.otherObject.Get();
  auto* character = other ? other->GetComponent<ThugCharacterHandler>() : nullptr;
  // A dead character is not caught (an armed one still has its trigger volume on its root).
  if (!character || character->isDead()) return;
  _killingDetectionTrigger->SetEnabled(false);
  character->BulletHit();
}
