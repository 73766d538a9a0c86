#include "enemies/ThugCharacterHandler.h"

#include "platform/physics.h"

KB_REGISTER(ThugCharacterHandler, s) {
  s.Field("bulletImpactForce", &ThugCharacterHandler::bulletImpactForce);
  s.Operation("BulletHit", &ThugCharacterHandler::BulletHit);
}

void ThugCharacterHandler::BulletHit() {
  _dead = true;
}

void ThugCharacterHandler::AssignLayersAndTagsToInteractions(const std::string& tag, int layer) {
  for (kb::Collider* collider : GetComponentsInChildren<kb::Collider>(true)) {
    collider->gameObject().SetTag(tag);
    collider->gameObject().SetLayer(layer);
  }
}
