/*
 * Turns normalised time into the fraction of the way a tween has covered, either from an authored
 * curve or from a built-in formula, and describes the key, curve and ease types to the schema. A
 * curve's result may leave 0..1 because its key values are free, and OutBack overshoots by design
 * of its formula. Keys are expected in ascending time; nothing here sorts them.
 */
#include "platform/tween/ease.h"

#include <algorithm>

namespace kb {

KB_STRUCT(Keyframe, s) {
  s.Field("time", &Keyframe::time);
  s.Field("value", &Keyframe::value);
  s.Field("inTangent", &Keyframe::inTangent);
  s.Field("outTangent", &Keyframe::outTangent);
}

KB_STRUCT(AnimationCurve, s) {
  s.Field("keys", &AnimationCurve::keys);
}

KB_ENUM(Ease, {"Default", 0}, {"Linear", 1}, {"InQuad", 2}, {"OutQuad", 3}, {"InOutQuad", 4}, {"OutCubic", 5},
        {"OutBack", 6})

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return time;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Keys are few (two to five): a straight search is cheapest.
  size_t i = 1;
  while (i < keys.size() && keys[i].time < time) ++i;
  // Past the early returns, time lies strictly between the first and last key, so the search stops
  // with i from 1 to size - 1 and both indices are valid.
  const Keyframe& a = keys[i - 1];
  const Keyframe& b = keys[i];
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs 0..1, hence the factor span. EaseInOut at
  // 0.25 has flat tangents and a start value of 0, so only h01 counts: 0.15625.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

AnimationCurve AnimationCurve::Linear() {
  return AnimationCurve{{{0, 0, 1, 1}, {1, 1, 1, 1}}};
}

AnimationCurve AnimationCurve::EaseInOut() {
  return AnimationCurve{{{0, 0, 0, 0}, {1, 1, 0, 0}}};
}

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::Default:
    case Ease::OutQuad:
      // Fast first, slow last: t = 0.5 has already covered 0.75.
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      // Both halves give 0.5 at t = 0.5, so the switch between them does not show.
      return t < 0.5f ? 2 * t * t : 1.0f - 2 * (1.0f - t) * (1.0f - t);
    case Ease::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.0f;
      const float u = t - 1.0f;
      // u runs from -1 to 0, so the result is 0 at the start and 1 at the end, passing above 1 on
      // the way: t = 0.5 gives about 1.088.
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

}  // namespace kb
