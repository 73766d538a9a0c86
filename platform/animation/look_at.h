#pragma once
// A look-at constraint: every frame (after the animation) it turns its object so that its aim
// axis points at the weighted average of its sources' positions, keeping the world's up as up.
// Inactive (`constraintActive` false) or without a live source with weight it leaves the object
// as it is; `weight` blends between the object's own rotation (0) and the aim (1).
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kb {

struct ConstraintSource {
  Ref<Transform> sourceTransform;
  float weight = 1.0f;
};
const StructInfo& DescribeStruct(const ConstraintSource*);

class LookAtConstraint final : public Component {
  KB_COMPONENT(LookAtConstraint)

 public:
  bool constraintActive = false;
  float weight = 1.0f;
  Vector3 aimVector{0, 0, 1};  // the object's local axis that points at the target
  std::vector<ConstraintSource> sources;

  void SetSources(std::vector<ConstraintSource> list) { sources = std::move(list); }

 protected:
  void LateUpdate() override;

 private:
  // The turn from the aim axis to +z, kept with the axis it was worked out for.
  Vector3 _aimFor;
  Quaternion _fromAim;
  bool _aimKnown = false;
};

}  // namespace kb
