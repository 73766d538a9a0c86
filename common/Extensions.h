#pragma once
// Small helpers shared by the game's components: the development-mode flag, visibility and
// layer tests, random picks, child access, the in-place shuffle, and the pop-up movements of the
// interface (which finish at once while the splash screen covers the game).
#include <cstddef>
#include <functional>
#include <utility>

#include "platform/engine.h"
#include "platform/ui/rect_transform.h"

namespace AddOns {

class Extensions {
 public:
  Extensions() = delete;

  // True only in a development build (the KB_DEVELOPMENT build option); every branch it guards
  // is a development aid.
  static constexpr bool IsDevelopmentMode() {
#if KB_DEVELOPMENT
    return true;
#else
    return false;
#endif
  }

  // In front of the session's camera and inside its view; the right and top edges are outside.
  // False when there is no camera to look through.
  static bool InCameraView(kb::Vector3 pos);
  // The same test for a transform's position, through the scene's main camera.
  static bool InCameraView(const kb::Transform& t);

  // Whether bit `layer` of the mask is set; the layer number wraps at 32.
  static bool Contains(kb::LayerMask mask, int layer) {
    const uint32_t bit = 1u << (static_cast<uint32_t>(layer) & 31u);
    return (mask.value | bit) == mask.value;
  }

  // Uniform in-place shuffle (every order equally likely); returns the same array.
  template <class Array>
  static Array& Shuffle(Array& array) {
    for (std::size_t n = array.size(); n >= 2; --n) {
      const auto k = static_cast<std::size_t>(kb::Random::Range(0, static_cast<int>(n)));
      std::swap(array[n - 1], array[k]);
    }
    return array;
  }

  // Uniform in [-value, value].
  static float NegativePositiveRandom(float value) {
    return kb::Random::Range(-value, value);
  }
  // Uniform in [x, y].
  static float RandomInVector2(kb::Vector2 vector2) {
    return kb::Random::Range(vector2.x, vector2.y);
  }
  // Uniform integer in [x, y], both truncated toward zero.
  static int RandomIntInVector2(kb::Vector2 vector2) {
    return kb::Random::Range(static_cast<int>(vector2.x), static_cast<int>(vector2.y) + 1);
  }

  static kb::Transform& GetLastChild(const kb::Transform& parent);
  static kb::Transform& GetFirstChild(const kb::Transform& parent);
  static void BeUnderGround(kb::Transform& T) {
    T.SetLocalPosition({0.0f, -3.5f, 0.0f});
  }
  // A point on the ground plane round the origin, between the two radii.
  static kb::Vector3 GetRandomInDonut(float minRadius, float maxRadius);

  // ---- pop-up movements (tweens in game time, the tweening layer's default ease) ----
  // Grows the scale to target × scalingFact over `time` after `delay`, then settles to the
  // target over a fifth of `time`. The target is one, or the current scale with keepOrigScale
  // (which also leaves running tweens alone; otherwise they are killed first). Under the splash
  // screen the scale is set to one at once. `completed` runs at the end; a missing target only
  // warns (development log) and calls nothing.
  static void PopUp(kb::Transform* objTrans, float scalingFact, float time, float delay, bool keepOrigScale,
                    bool startFromZero, std::function<void()> completed = nullptr);
  // The same on the y axis alone: the settle takes the full `time`, the object is activated
  // when the growth starts, and a missing target warns in the engine log.
  static void PopUpY(kb::Transform* objTrans, float scalingFact, float time, float delay, bool keepOrigScale,
                     bool startFromZero, std::function<void()> completed = nullptr);
  // Swells to the current scale × upScalingFact over a fifth of `time` after `delay`, then
  // shrinks to zero over `time`, hiding the object afterwards with disableOnDown.
  static void PopDown(kb::Transform* objTrans, float upScalingFact, float time, float delay,
                      bool disableOnDown, std::function<void()> completed = nullptr);
  // Grows to scaleAffect over three quarters of scaleDuration after `delay`, then settles to
  // one over the last quarter; kills nothing, activates nothing.
  static void SimplePopUp(kb::Transform* t, float scaleAffect, float scaleDuration, float delay);
  // Places an interface element over the screen point of a world position, as the main camera
  // sees it.
  static void SetWorldToCanvas(kb::RectTransform* rectToSet, kb::Vector3 locPos);
};

}  // namespace AddOns
