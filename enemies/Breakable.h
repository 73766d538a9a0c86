#pragma once
// A prop that the first bullet breaks: its intact model gives way to loose pieces flying apart,
// an optional particle effect plays, the phone vibrates, `onBreak` is raised, and a killing prop
// arms a cubic volume that kills the first living enemy character it catches.
//
// The prop's object carries its solid box collider. A killing prop gets its kinematic rigid body
// at the break, so one authored with a rigid body of its own fails to load.
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/physics.h"

class Breakable : public kb::Component {
  KB_COMPONENT(Breakable)

 public:
  float blocksMassAfterBreak = 5.0f;  // mass of each piece
  float explosionPower = 10.0f;       // speed of each piece, in a random direction
  kb::Ref<kb::Transform> singleModel;
  kb::Ref<kb::Transform> piecesContainer;  // one child per piece
  kb::EventList onBreak;
  kb::Ref<kb::ParticleSystem> breakingPS;
  bool killOnBreak = false;
  float killingRange = 0.0f;  // edge of the kill volume, in the prop's local units

  bool broken() const { return _broken; }

 protected:
  void Awake() override;
  void OnCollisionEnter(const kb::Collision& collision) override;
  void OnTriggerEnter(const kb::TriggerContact& contact) override;

 private:
  void Break();
  void ReserveForBreak();
  void ActivateTriggerDetection();
  void Scatter(kb::Transform& piece);

  bool _broken = false;
  kb::Ref<kb::BoxCollider> _killingDetectionTrigger;
  // The box collider the prop was authored with (its solid body), if any: the one a break turns
  // off, never the kill volume the break adds.
  kb::Ref<kb::BoxCollider> _solid;
};
