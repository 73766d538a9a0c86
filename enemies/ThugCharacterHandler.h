#pragma once
// One enemy character: a random look, colliders marked for bullets, reactions to the gun, and
// its death — ragdoll, dropped weapon, cash into the level's total, and five seconds later a
// five-second sink below the course, after which it is switched off.
//
// The character's root carries this component, its capsule collider and, for the armed kinds, a
// trigger volume that the gun flies into. The limbs below carry the ragdoll's colliders, rigid
// bodies and joints; they stay kinematic (following the animation) while it lives.
#include <vector>

#include "enemies/ThugType.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/physics.h"

class ThugCharacterHandler : public kb::Component {
  KB_COMPONENT(ThugCharacterHandler)

 public:
  kb::Ref<kb::Transform> skinsContainer;  // one child per look
  kb::Ref<kb::Transform> weaponTr;        // the weapon held, or none
  bool randomSkin = false;
  ThugType thugType = ThugType::Simple;
  float bulletImpactForce = 250.0f;  // the push a killing bullet gives the limb it struck
  int cashOnDeath = 10;

  static inline const int IdleState = kb::Animator::StringToHash("Idle");
  static inline const int AttackState = kb::Animator::StringToHash("Attack");
  static inline const int IdleWithWeapon = kb::Animator::StringToHash("IdleWithWeapon");

  // Kills the character; a dead one stays as it is.
  void BulletHit();
  // Bound to the break of the character's shield or bat.
  void OnShieldBreak();
  void OnBatBreak();

  // Re-tags every collider of the character (those of breakable props it carries excepted).
  void AssignLayersAndTagsToInteractions(const std::string& tag, int layer);
  // Starts the removal of the body.
  void OnDeath();

  bool isDead() const { return _dead; }
  // Characters dead in the active scene, sunk ones included (for run reports).
  static int CountDeadInScene();
  // Characters killed since the program started, across scene reloads (for run reports).
  static long long KillsSinceLaunch() { return _killsSinceLaunch; }
  bool weaponBroken() const { return _weaponBroken; }

 protected:
  void Awake() override;
  void Start() override;
  void OnTriggerEnter(const kb::TriggerContact& contact) override;
  void OnTriggerExit(const kb::TriggerContact& contact) override;

 private:
  static inline long long _killsSinceLaunch = 0;

  void MoveDown();
  // Limbs fall under physics (true) or follow the animation (false).
  void SetEnableRagdoll(bool enable);
  void SpawnRandomSkin();
  void DropWeapon();
  void ReserveForWeaponDrop();
  bool ReactsTo(const kb::TriggerContact& contact) const;

  kb::Ref<kb::Animator> _animator;
  bool _weaponBroken = false;
  kb::Ref<kb::CapsuleCollider> _characterCollider;
  // Dead is a disabled animation controller; this also marks a character that has none.
  bool _dead = false;
  // The limbs' rigid bodies and colliders, gathered afresh for every use into lists kept
  // between uses.
  std::vector<kb::Rigidbody*> _limbs;
  std::vector<kb::Collider*> _limbColliders;
};
