#pragma once
// Small helpers shared by the game's components: the development-mode flag, visibility and
// layer tests, random picks, child access and the in-place shuffle.
#include <cstddef>
#include <utility>

#include "platform/engine.h"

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
};

}  // namespace AddOns
