/*
 * Waits a random fraction of a second, then gives the constraint one source at full weight and
 * switches it on.
 */
#include "enemies/LookAtAssigner.h"

#include "platform/animation.h"

KB_REGISTER(LookAtAssigner, s) {}

namespace {
constexpr float EarliestBind = 0.1f;  // game seconds after creation
constexpr float LatestBind = 0.5f;
}  // namespace

void LookAtAssigner::Awake() {
  Invoke("Assign", kb::Random::Range(EarliestBind, LatestBind), [this] { Assign(); });
}

void LookAtAssigner::Assign() {
  kb::GameObject* camera = kb::GameObject::FindWithTag("MainCamera");
  if (auto* constraint = GetComponent<kb::LookAtConstraint>()) {
    constraint->SetSources({kb::ConstraintSource{camera ? &camera->transform() : nullptr, 1.0f}});
    constraint->constraintActive = true;
  }
  // Reached with or without a constraint; it removes this component alone, not the object.
  kb::Object::Destroy(this);
}
