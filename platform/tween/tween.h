#pragma once
// Tweens: a property of an object moved from its value at the tween's start to an end value
// over a duration, after an optional delay, along an ease.
//
//   Tweens::Scale(panel, 1.2f, 0.5f).SetDelay(0.1f).OnComplete([&] { ... });
//   Tweens::Fade(background, 0.3f, 0.5f);
//   Tweens::Kill(panel);  // stops every tween of that transform where it stands
//
// Rules:
//  - Tweens run in game time: they slow down with the time scale and stop at 0. Each one
//    counts from the game time at which it was made; the start value is read when the delay
//    is over (so a value set between making and starting is the one it starts from).
//  - They are advanced once per frame after the scheduled calls and routines, on the main
//    thread. A tween made inside another's completion starts where that one ended, so chains
//    keep exact timing.
//  - A tween whose target (or linked object) is destroyed goes silently, callbacks uncalled.
//    Killing does not complete unless asked to.
//  - Transform tweens of an interface element go through its layout rectangle, so the layout
//    keeps what the tween set. Transforms and their layout rectangles share one kill key: the
//    Transform.
//  - Slots are reused: a steady frame allocates nothing.
#include <cstdint>
#include <functional>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/tween/ease.h"

namespace kb {

class RectTransform;
class Image;

// What a tween drives: up to three floats, read once at the start and written every frame.
struct TweenProperty {
  int dims = 1;
  void (*read)(Object& target, float* out) = nullptr;
  void (*write)(Object& target, const float* values) = nullptr;
};

// Handle of a running tween. Setters apply to the tween if it still exists.
class Tween {
 public:
  Tween() = default;
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // The curve is copied into the tween.
  Tween& SetEase(const AnimationCurve& curve);
  // Runs when the delay is over, just before the first value is written.
  Tween& OnStart(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  // The tween also goes (silently) when this object is destroyed: use it when a callback
  // reaches an object other than the target.
  Tween& SetLink(const Object& owner);
  bool IsActive() const;
  // Stops it; with complete, jumps to the end value and runs the completion first.
  void Kill(bool complete = false);

 private:
  friend class TweenSystem;
  Tween(uint32_t slot, uint32_t generation) : _slot(slot), _generation(generation) {}
  uint32_t _slot = 0;
  uint32_t _generation = 0;  // 0: no tween
};

class Tweens {
 public:
  Tweens() = delete;

  // World position, or its y alone.
  static Tween Move(Transform& target, Vector3 end, float duration);
  static Tween MoveY(Transform& target, float endY, float duration);
  // Local scale: uniform, all three axes, or y alone.
  static Tween Scale(Transform& target, float end, float duration);
  static Tween Scale(Transform& target, Vector3 end, float duration);
  static Tween ScaleY(Transform& target, float endY, float duration);
  // Anchored position of an interface element, or its x alone.
  static Tween AnchorPos(RectTransform& target, Vector2 end, float duration);
  static Tween AnchorPosX(RectTransform& target, float endX, float duration);
  // Alpha of an image's colour.
  static Tween Fade(Image& target, float endAlpha, float duration);

  // Any property: `target` is written, `key` is what Kill and IsTweening know it by.
  static Tween To(Object& target, const Object& key, const TweenProperty& property, const float* end,
                  float duration);

  // Every tween known by this key; returns how many went.
  static int Kill(const Object& key, bool complete = false);
  static bool IsTweening(const Object& key);
  // Tweens waiting or running.
  static int ActiveCount();
};

}  // namespace kb
