#pragma once
// An enemy character on the course.
//
// What is here is the side that bullets call: the kill entry point, the push a bullet gives the
// struck limb, and the re-marking of a dead character's colliders. The character itself (looks,
// ragdoll, cash, weapon, reactions, sinking) is built on top of this by the enemies code.
#include <string>

#include "platform/engine.h"

class ThugCharacterHandler : public kb::Component {
  KB_COMPONENT(ThugCharacterHandler)

 public:
  // Scale of the impulse a bullet gives the limb it strikes.
  float bulletImpactForce = 10.0f;

  // A bullet struck the character: it dies (once).
  void BulletHit();
  bool dead() const { return _dead; }
  // Gives every collider of the character (its object and everything below) this tag and layer.
  void AssignLayersAndTagsToInteractions(const std::string& tag, int layer);

 private:
  bool _dead = false;
};
