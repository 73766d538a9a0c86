/*
 * Carries one pooled bullet from launch to return. Initialize starts the flight and records
 * whether the bullet was aimed at a target. From then on Update watches the distance to the gun
 * and OnCollisionEnter waits for a strike, and whichever comes first ends the flight through
 * DeactivateBullet. Both ignore a bullet whose _isFlying is false, so one launch leads to one
 * return to the pool.
 */
#include "gun/BulletHandler.h"

#include <cmath>

#include "common/Debugger.h"
#include "common/Extensions.h"
#include "enemies/ThugCharacterHandler.h"
#include "game/GameManager.h"
#include "gun/BulletSystem.h"
#include "gun/GunController.h"

using AddOns::Debugger;
using AddOns::Extensions;

KB_REGISTER(BulletHandler, s) {}

namespace {

constexpr int kBulletLayer = 9;
constexpr float kMarkProbeLength = 50.0f;
constexpr float kBodyPartProbeLength = 1.5f;
constexpr float kRadToDeg = 57.29578f;

void SetSlowMotion(bool on) {
  if (GameManager::Instance) GameManager::Instance->SetToggleTimeSlowMotion(on);
}

}  // namespace

void BulletHandler::Awake() {
  _rb = GetComponent<kb::Rigidbody>();
  _isFlying = false;
  _impactMark = false;
}

void BulletHandler::Start() {
  gameObject().SetTag("Bullet");
  gameObject().SetLayer(kBulletLayer);
}

void BulletHandler::Initialize(kb::Vector3 velocityDir, bool hittingTarget) {
  _isHittingTarget = hittingTarget;
  if (_rb) _rb->SetVelocity(velocityDir);
  if (hittingTarget) SetSlowMotion(true);
  _isFlying = true;

  kb::RaycastHit hit;
  // The impact mark is turned by the normal found here at launch, not by the contact's own normal,
  // so the bullet must already be placed and turned.
  const kb::LayerMask marked =
      BulletSystem::instance ? BulletSystem::instance->bulletMarkLayer : kb::LayerMask{};
  _impactMark =
      kb::Physics::Raycast(transform().position(), transform().forward(), hit, kMarkProbeLength, marked);
  // The normal's angle in the y-z plane, in degrees from +z: a floor's {0, 1, 0} gives 90, a
  // wall's {0, 0, -1} gives 180.
  if (_impactMark) _markXRot = std::atan2(hit.normal.y, hit.normal.z) * kRadToDeg;
}

void BulletHandler::Update() {
  if (!_isFlying || !GameManager::Instance || !GunController::instance || !GunController::instance->gunTr)
    return;
  const float distance = (transform().position() - GunController::instance->gunTr->position()).magnitude();
  // A bullet exactly at the limit is still in range.
  if (distance <= GameManager::Instance->bulletDestroyDistance) return;
  if (_isHittingTarget) {
    // Out of range without striking anything: the slow motion it started has nothing to show.
    Debugger::LogStatus("Bullet did not hit the target");
    DeactivateBullet();
    SetSlowMotion(false);
    return;
  }
  DeactivateBullet();
}

void BulletHandler::OnCollisionEnter(const kb::Collision& collision) {
  kb::GameObject* other = collision.gameObject.Get();
  if (!other || other->CompareTag("Gun") || !_isFlying) return;
  if (other->CompareTag("Character")) HitCharacter(collision);
  BulletSystem* system = BulletSystem::instance.Get();
  if (system && Extensions::Contains(system->bulletMarkLayer, other->layer()) && !collision.contacts.empty())
    system->BulletImpactMark(collision.contacts.front().point, _markXRot);
  // A bullet that did not start slow motion leaves it alone here, so one pellet of a spread does
  // not cut short what another began.
  if (_isHittingTarget) SetSlowMotion(false);
  DeactivateBullet();
}

void BulletHandler::HitCharacter(const kb::Collision& collision) {
  kb::GameObject& other = *collision.gameObject.Get();
  ThugCharacterHandler* thug = other.GetComponent<ThugCharacterHandler>();
  if (thug) {
    thug->BulletHit();
  } else {
    Debugger::LogStatus("Ray wasn't able to detect Thug controller on a character");
    SetSlowMotion(false);
  }
  // Switched off before the probe below, so that the ray can reach the limb instead of stopping at
  // the collider just struck.
  if (kb::Collider* struck = collision.collider.Get()) struck->SetEnabled(false);

  kb::RaycastHit hit;
  const kb::LayerMask characters =
      GameManager::Instance ? GameManager::Instance->characterLayerMask : kb::LayerMask{};
  const bool found =
      kb::Physics::Raycast(transform().position(), transform().forward(), hit, kBodyPartProbeLength,
                           characters, kb::QueryTriggerInteraction::Ignore);
  if (found && thug) {
    kb::GameObject* part = hit.gameObject();
    // The offset is not normalised, so distance scales the push: a part 0.5 units away with a
    // bulletImpactForce of 40 gets an impulse of 20.
    if (auto* limb = part ? part->GetComponent<kb::Rigidbody>() : nullptr)
      limb->AddForce((part->transform().position() - transform().position()) * thug->bulletImpactForce,
                     kb::ForceMode::Impulse);
  } else if (!found) {
    Debugger::LogStatus("Bullet Missed a body part");
  }
  // Comes after the probe, which finds limbs by their layer.
  if (thug) thug->AssignLayersAndTagsToInteractions("Untagged", 0);
}

void BulletHandler::DeactivateBullet() {
  // Cleared first, so a further contact reported for this bullet is ignored. Without a bullet
  // system the bullet just stays inactive.
  _isFlying = false;
  gameObject().SetActive(false);
  if (BulletSystem::instance) BulletSystem::instance->SetPooledBullet(*this);
}
