#pragma once
// Pins both hands of an animated character to two target points (a weapon held in both hands),
// at each inverse-kinematics pass of its animation; released, the hands follow the animation.
#include "platform/animation.h"
#include "platform/engine.h"

class SetIk : public kb::Component {
  KB_COMPONENT(SetIk)

 public:
  kb::Ref<kb::Animator> anim;  // the controller on the same object
  kb::Ref<kb::Transform> leftHandIk;
  kb::Ref<kb::Transform> rightHandIk;
  bool isHolding = false;

  // For authored bindings: the character lets go when what it held breaks.
  void SetHolding(bool holding) { isHolding = holding; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnAnimatorIK(kb::Animator& animator);

  kb::Ref<kb::Animator> _passOn;  // where the pass was added
  int _passId = 0;
};
