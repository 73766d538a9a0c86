/*
 * Adds a callback to the animator when enabled and takes it away when disabled. At each pass the
 * callback reads isHolding and writes the goals and weights of both hands, so SetHolding only has
 * to change the flag.
 */
#include "enemies/SetIk.h"

KB_REGISTER(SetIk, s) {
  s.Field("anim", &SetIk::anim);
  s.Field("leftHandIk", &SetIk::leftHandIk);
  s.Field("rightHandIk", &SetIk::rightHandIk);
  s.Field("isHolding", &SetIk::isHolding);
  s.Operation("SetHolding", &SetIk::SetHolding);
}

void SetIk::OnEnable() {
  // The controller next to it, when the data did not name one.
  if (anim.IsMissing()) anim = GetComponent<kb::Animator>();
  if (!anim) return;
  _passOn = anim;
  // The callback captures this component, so the pass must not outlive it; the returned id is what
  // OnDisable needs to remove it.
  _passId = anim->AddPass([this](kb::Animator& animator) { OnAnimatorIK(animator); });
}

void SetIk::OnDisable() {
  // Uses the remembered animator, not anim, which is public and may have been pointed elsewhere
  // since the pass was added.
  if (_passOn) _passOn->RemovePass(_passId);
  _passOn = nullptr;
  _passId = 0;
}

void SetIk::OnAnimatorIK(kb::Animator& animator) {
  using kb::AvatarIKGoal;
  if (isHolding) {
    animator.SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    if (rightHandIk) animator.SetIKPosition(AvatarIKGoal::RightHand, rightHandIk->position());
    animator.SetIKPositionWeight(AvatarIKGoal::LeftHand, 1);
    if (leftHandIk) animator.SetIKPosition(AvatarIKGoal::LeftHand, leftHandIk->position());
    animator.SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
    animator.SetIKRotationWeight(AvatarIKGoal::LeftHand, 1);
    if (rightHandIk) animator.SetIKRotation(AvatarIKGoal::RightHand, rightHandIk->rotation());
    if (leftHandIk) animator.SetIKRotation(AvatarIKGoal::LeftHand, leftHandIk->rotation());
  } else {
    animator.SetIKRotationWeight(AvatarIKGoal::RightHand, 0);
    animator.SetIKRotationWeight(AvatarIKGoal::LeftHand, 0);
    animator.SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
    animator.SetIKPositionWeight(AvatarIKGoal::LeftHand, 0);
  }
}
