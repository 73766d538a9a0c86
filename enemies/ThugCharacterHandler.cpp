#include "enemies/ThugCharacterHandler.h"

#include "common/Debugger.h"
#include "game/GameManager.h"
#include "platform/effects.h"
#include "platform/memory.h"
#include "platform/physics/physics_world.h"
#include "platform/tween.h"
#include "ui/UIManager.h"

KB_ENUM(ThugType, {"Simple", 0}, {"Shielded", 1}, {"WithBat", 2}, {"WithGun", 3})

KB_REGISTER(ThugCharacterHandler, s) {
  s.Field("skinsContainer", &ThugCharacterHandler::skinsContainer);
  s.Field("weaponTr", &ThugCharacterHandler::weaponTr);
  s.Field("randomSkin", &ThugCharacterHandler::randomSkin);
  s.Field("thugType", &ThugCharacterHandler::thugType);
  s.Field("bulletImpactForce", &ThugCharacterHandler::bulletImpactForce);
  s.Field("cashOnDeath", &ThugCharacterHandler::cashOnDeath);
  s.Operation("BulletHit", &ThugCharacterHandler::BulletHit);
  s.Operation("OnShieldBreak", &ThugCharacterHandler::OnShieldBreak);
  s.Operation("OnBatBreak", &ThugCharacterHandler::OnBatBreak);
}

namespace {
constexpr const char* CharacterTag = "Character";
constexpr int LivingEnemyLayer = 10;
constexpr float SinkDelay = 5.0f;     // game seconds from death to the sink
constexpr float SinkDuration = 5.0f;  // game seconds of the sink
constexpr float SunkY = -2.0f;
constexpr float CashPopHeight = 2.2f;  // metres above the character's feet

// The components T of `object` and its descendants, depth-first in child order (as
// GetComponentsInChildren lists them), into a list the caller keeps between calls.
template <class T>
void AppendInSubtree(const kb::GameObject& object, std::vector<T*>& out, bool includeInactive = false) {
  // An inactive object ends the walk for its whole branch, so skins that are switched off add
  // nothing unless the caller asks for them.
  if (!includeInactive && !object.activeInHierarchy()) return;
  for (const auto& c : object.components())
    if (auto* t = kb::detail::ComponentAs<T>(c.get())) out.push_back(t);
  for (const kb::Transform* child : object.transform().children())
    AppendInSubtree(child->gameObject(), out, includeInactive);
}

}  // namespace

int ThugCharacterHandler::CountDeadInScene() {
  int dead = 0;
  // The search includes inactive objects, because MoveDown ends by switching the dead character
  // off.
  for (const kb::GameObject* root : kb::Engine::Current().activeScene().rootObjects())
    for (const ThugCharacterHandler* thug : root->GetComponentsInChildren<ThugCharacterHandler>(true))
      dead += thug->_dead;
  return dead;
}

void ThugCharacterHandler::Awake() {
  _animator = GetComponentInChildren<kb::Animator>();
  _weaponBroken = false;
  _characterCollider = GetComponent<kb::CapsuleCollider>();
  // Room for every limb, whichever skin shows: a character that comes into play later fills
  // the lists without allocating.
  AppendInSubtree(gameObject(), _limbs, true);
  AppendInSubtree(gameObject(), _limbColliders, true);
  // Clearing a vector keeps its capacity, so the full gathering above leaves only its room behind.
  _limbs.clear();
  _limbColliders.clear();
  ReserveForWeaponDrop();
}

// A death moves the weapon under the session's container and gives it a rigid body if it has
// none: the room for both is set aside now, so a death in play allocates none.
void ThugCharacterHandler::ReserveForWeaponDrop() {
  if (!weaponTr) return;
  if (kb::Transform* container = GameManager::BrokenPiecesContainer())
    kb::Memory::ReserveChildSlots(*container, 1);
  if (weaponTr->gameObject().GetComponent<kb::Rigidbody>()) return;
  kb::Memory::ReserveComponents<kb::Rigidbody>(1);
  kb::Memory::ReserveComponentSlots(weaponTr->gameObject(), 1);
  if (auto* physics = kb::Engine::Current().FindSystem<kb::PhysicsWorld>())
    physics->ReserveRoomFor(weaponTr->gameObject(), 1, 0);
}

void ThugCharacterHandler::Start() {
  // The skin comes first: the two calls after it gather active objects only, so they must run once
  // the chosen look is showing.
  if (randomSkin) SpawnRandomSkin();
  AssignLayersAndTagsToInteractions(CharacterTag, LivingEnemyLayer);
  SetEnableRagdoll(false);
}

void ThugCharacterHandler::SpawnRandomSkin() {
  if (!skinsContainer || skinsContainer->childCount() == 0) return;
  const int n = skinsContainer->childCount();
  const int chosen = kb::Random::Range(0, n);
  // Each child is set, so the look authored as active goes off unless it is the chosen one.
  for (int i = 0; i < n; ++i) skinsContainer->GetChild(i).gameObject().SetActive(i == chosen);
}

void ThugCharacterHandler::AssignLayersAndTagsToInteractions(const std::string& tag, int layer) {
  _limbColliders.clear();
  AppendInSubtree(gameObject(), _limbColliders);
  for (kb::Collider* collider : _limbColliders) {
    kb::GameObject& owner = collider->gameObject();
    // Breakable::Awake sets this tag, so it must have run before this call. The test looks at the
    // collider's own object, not at its parents.
    if (owner.CompareTag("Breakable")) continue;
    owner.SetLayer(layer);
    owner.SetTag(tag);
  }
}

void ThugCharacterHandler::SetEnableRagdoll(bool enable) {
  _limbs.clear();
  AppendInSubtree(gameObject(), _limbs);
  for (kb::Rigidbody* body : _limbs) body->SetIsKinematic(!enable);
}

void ThugCharacterHandler::BulletHit() {
  if (_dead || (_animator && !_animator->enabled())) return;
  _dead = true;
  ++_killsSinceLaunch;
  _weaponBroken = true;
  DropWeapon();
  SetEnableRagdoll(true);
  if (_animator) _animator->SetEnabled(false);
  OnDeath();
  if (UIManager::Instance) UIManager::Instance->cashPerLevel += cashOnDeath;
  // A look only: the window shows what the kill adds to the level's cash over the body.
  kb::FeedbackCues::CashPop(transform().position() + kb::Vector3{0, CashPopHeight, 0}, cashOnDeath);
}

void ThugCharacterHandler::DropWeapon() {
  if (!weaponTr) return;
  weaponTr->SetParent(GameManager::BrokenPiecesContainer(), true);
  if (auto* body = weaponTr->gameObject().GetComponent<kb::Rigidbody>()) {
    // While the weapon hung below the character, Start made its body kinematic along with the
    // limbs; that has to be undone for it to fall.
    body->SetUseGravity(true);
    body->SetIsKinematic(false);
  } else {
    weaponTr->gameObject().AddComponent<kb::Rigidbody>();
  }
}

void ThugCharacterHandler::OnDeath() {
  if (_characterCollider) _characterCollider->SetEnabled(false);
  Invoke("MoveDown", SinkDelay, [this] { MoveDown(); });
}

void ThugCharacterHandler::MoveDown() {
  SetEnableRagdoll(false);  // the body freezes in the pose it fell into
  // The object is switched off rather than destroyed, so CountDeadInScene still finds it.
  kb::Tweens::MoveY(transform(), SunkY, SinkDuration).OnComplete([this] { gameObject().SetActive(false); });
}

void ThugCharacterHandler::OnShieldBreak() {
  if (thugType != ThugType::Shielded) {
    AddOns::Debugger::LogInfo("Unsupported Thug Type");
    return;
  }
  if (_animator) _animator->SetTrigger(IdleState);
}

void ThugCharacterHandler::OnBatBreak() {
  // Tested before the kind, so a repeated break, or one after death, returns without a log line or
  // a trigger.
  if (_weaponBroken) return;
  if (thugType != ThugType::WithBat) {
    AddOns::Debugger::LogInfo("Unsupported Thug Type");
    return;
  }
  _weaponBroken = true;
  if (_animator) _animator->SetTrigger(IdleState);
}

bool ThugCharacterHandler::ReactsTo(const kb::TriggerContact& contact) const {
  if (thugType != ThugType::WithBat && thugType != ThugType::WithGun) return false;
  const kb::GameObject* other = contact.otherObject.Get();
  // The animator is part of the test, so both trigger handlers can use it without a check of their
  // own.
  return other && other->CompareTag("Gun") && !_weaponBroken && _animator;
}

void ThugCharacterHandler::OnTriggerEnter(const kb::TriggerContact& contact) {
  if (ReactsTo(contact)) _animator->SetTrigger(AttackState);
}

void ThugCharacterHandler::OnTriggerExit(const kb::TriggerContact& contact) {
  // The same test applies on leaving: a character whose bat broke while the gun was near stays in
  // plain idle.
  if (ReactsTo(contact)) _animator->SetTrigger(IdleWithWeapon);
}
