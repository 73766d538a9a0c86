#pragma once
// How a tween moves from its start value to its end value over its normalised time.
#include <vector>

#include "platform/engine/schema.h"

namespace kb {

// One key of an authored curve: its value at a time, and the slopes arriving and leaving.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};
const StructInfo& DescribeStruct(const Keyframe*);

// A curve authored as keys; between two keys it follows the cubic Hermite spline their values
// and tangents give, and before the first or after the last key it holds that key's value.
// As an ease it maps the tween's normalised time (0..1) to the fraction of the way covered.
struct AnimationCurve {
  std::vector<Keyframe> keys;
  // An empty curve is the straight line (value = time), so an unset ease still arrives.
  float Evaluate(float time) const;
  static AnimationCurve Linear();
  static AnimationCurve EaseInOut();
};
const StructInfo& DescribeStruct(const AnimationCurve*);

// Built-in eases. Default is what a tween gets when nothing is set: a quadratic ease-out, so
// interface movements start briskly and settle softly.
enum class Ease { Default, Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack };
const EnumInfo& DescribeEnum(Ease);

float EaseValue(Ease ease, float t);

}  // namespace kb
