// The properties the game tweens: transforms, layout rectangles and image alpha.
#include "platform/tween/tween.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"

namespace kb {

namespace {

// An interface element's world position goes through its layout rectangle.
Vector3 WorldPosition(Object& o) {
  // The cast is unchecked: it holds because the properties using this helper are paired with a
  // Transform target in Move and MoveY. position() places the parent chain before reading, so the
  // start value fits the current layout.
  auto& t = static_cast<Transform&>(o);
  if (auto* rt = t.gameObject().GetComponent<RectTransform>()) return rt->position();
  return t.position();
}

void SetWorldPosition(Object& o, Vector3 p) {
  auto& t = static_cast<Transform&>(o);
  // Going through the rectangle turns the world point into an anchored position, so later
  // placements work from the new value instead of the old one.
  if (auto* rt = t.gameObject().GetComponent<RectTransform>())
    rt->SetPosition(p);
  else
    t.SetPosition(p);
}

const TweenProperty kPosition{3,
                              [](Object& o, float* v) {
                                const Vector3 p = WorldPosition(o);
                                v[0] = p.x, v[1] = p.y, v[2] = p.z;
                              },
                              [](Object& o, const float* v) {
                                SetWorldPosition(o, {v[0], v[1], v[2]});
                              }};

const TweenProperty kPositionY{1, [](Object& o, float* v) { v[0] = WorldPosition(o).y; },
                               [](Object& o, const float* v) {
                                 // The whole position is read again at each write and only y
                                 // replaced, so x and z stay free for other code or another tween
                                 // to move meanwhile.
                                 Vector3 p = WorldPosition(o);
                                 p.y = v[0];
                                 SetWorldPosition(o, p);
                               }};

// All three axes are written at each step. If a ScaleY tween runs on the same transform, y takes
// whichever value is written last in the frame.
const TweenProperty kScale{3,
                           [](Object& o, float* v) {
                             const Vector3 s = static_cast<Transform&>(o).localScale();
                             v[0] = s.x, v[1] = s.y, v[2] = s.z;
                           },
                           [](Object& o, const float* v) {
                             static_cast<Transform&>(o).SetLocalScale({v[0], v[1], v[2]});
                           }};

const TweenProperty kScaleY{1, [](Object& o, float* v) { v[0] = static_cast<Transform&>(o).localScale().y; },
                            [](Object& o, const float* v) {
                              auto& t = static_cast<Transform&>(o);
                              // x and z are taken as they are now, not as they were at the start,
                              // so changes made to them during the tween survive.
                              Vector3 s = t.localScale();
                              s.y = v[0];
                              t.SetLocalScale(s);
                            }};

const TweenProperty kAnchored{2,
                              [](Object& o, float* v) {
                                const Vector2 p = static_cast<RectTransform&>(o).anchoredPosition;
                                v[0] = p.x, v[1] = p.y;
                              },
                              [](Object& o, const float* v) {
                                // The setter also places the element at once; assigning the field
                                // alone would leave the transform where it was until the next
                                // layout.
                                static_cast<RectTransform&>(o).SetAnchoredPosition({v[0], v[1]});
                              }};

const TweenProperty kAnchoredX{
    1, [](Object& o, float* v) { v[0] = static_cast<RectTransform&>(o).anchoredPosition.x; },
    [](Object& o, const float* v) {
      auto& rt = static_cast<RectTransform&>(o);
      // The current y is passed back unchanged, so a sideways slide can run while something else
      // moves the element vertically.
      rt.SetAnchoredPosition({v[0], rt.anchoredPosition.y});
    }};

// Only the alpha channel is touched, so the image's tint can change during a fade.
const TweenProperty kAlpha{1, [](Object& o, float* v) { v[0] = static_cast<Image&>(o).alpha(); },
                           [](Object& o, const float* v) { static_cast<Image&>(o).SetAlpha(v[0]); }};

}  // namespace

Tween Tweens::Move(Transform& target, Vector3 end, float duration) {
  // A local array is enough, because Add copies the end values into the record before it returns.
  const float e[3] = {end.x, end.y, end.z};
  return To(target, target, kPosition, e, duration);
}

Tween Tweens::MoveY(Transform& target, float endY, float duration) {
  // The address of one float will do: the property has one dimension, and Add reads no further
  // than that.
  return To(target, target, kPositionY, &endY, duration);
}

Tween Tweens::Scale(Transform& target, float end, float duration) {
  // Each axis still starts from its own value: a scale of (1, 2, 1) sent to 1.5 grows in x and z
  // while y shrinks.
  return Scale(target, Vector3{end, end, end}, duration);
}

Tween Tweens::Scale(Transform& target, Vector3 end, float duration) {
  const float e[3] = {end.x, end.y, end.z};
  return To(target, target, kScale, e, duration);
}

Tween Tweens::ScaleY(Transform& target, float endY, float duration) {
  return To(target, target, kScaleY, &endY, duration);
}

Tween Tweens::AnchorPos(RectTransform& target, Vector2 end, float duration) {
  const float e[2] = {end.x, end.y};
  // The target must be the RectTransform, which the property's functions cast to, but the key is
  // its Transform. Killing by the Transform thus stops moves, scales and anchor tweens together,
  // while passing the RectTransform as the key finds none of these.
  return To(target, target.transform(), kAnchored, e, duration);
}

Tween Tweens::AnchorPosX(RectTransform& target, float endX, float duration) {
  return To(target, target.transform(), kAnchoredX, &endX, duration);
}

Tween Tweens::Fade(Image& target, float endAlpha, float duration) {
  // Keyed by the image itself, so killing the tweens of its Transform leaves a fade running; pass
  // the image to stop it.
  return To(target, target, kAlpha, &endAlpha, duration);
}

}  // namespace kb
