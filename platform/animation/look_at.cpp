/*
 * Averages the live sources, builds the rotation that aims at that point and blends it into the
 * object's own. The blend starts from the current rotation, so a partial weight creeps closer each
 * frame unless something rewrites the rotation in between.
 */
#include "platform/animation/look_at.h"

#include <cstring>

#include "platform/engine/game_object.h"

namespace kb {

KB_STRUCT(ConstraintSource, s) {
  s.Field("sourceTransform", &ConstraintSource::sourceTransform);
  s.Field("weight", &ConstraintSource::weight);
}

KB_REGISTER(LookAtConstraint, s) {
  s.Field("constraintActive", &LookAtConstraint::constraintActive);
  s.Field("weight", &LookAtConstraint::weight);
  s.Field("aimVector", &LookAtConstraint::aimVector);
  s.Field("sources", &LookAtConstraint::sources);
}

void LookAtConstraint::LateUpdate() {
  if (!constraintActive || weight <= 0) return;
  Vector3 sum;
  float total = 0;
  for (const ConstraintSource& source : sources) {
    const Transform* t = source.sourceTransform.Get();
    if (!t || source.weight <= 0) continue;
    // Sources at x = 0 (weight 1) and x = 4 (weight 3) sum to 12 over 4: x = 3.
    sum += t->position() * source.weight;
    total += source.weight;
  }
  if (total <= 0) return;
  const Vector3 toTarget = sum * (1.0f / total) - transform().position();
  // Either vector near zero length gives no direction to look along.
  if (toTarget.magnitude() < 1e-5f || aimVector.magnitude() < 1e-5f) return;
  // The rotation that takes the aim axis to the target with world up kept up, from the one that
  // takes +z there.
  if (!_aimKnown || std::memcmp(&_aimFor, &aimVector, sizeof aimVector) != 0) {
    _aimFor = aimVector;
    _fromAim = Quaternion::Inverse(Quaternion::LookRotation(aimVector.normalized()));
    _aimKnown = true;
  }
  // The right factor acts first: aim axis to +z, then +z to the target.
  const Quaternion aim = Quaternion::LookRotation(toTarget) * _fromAim;
  transform().SetRotation(Quaternion::Slerp(transform().rotation(), aim, std::min(weight, 1.0f)));
}

}  // namespace kb
