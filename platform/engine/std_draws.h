#pragma once
// Numbers from a generator of 32-bit draws (std::mt19937) mapped exactly as GCC's standard
// library maps them in std::uniform_int_distribution and std::uniform_real_distribution<float>.
// The standard leaves those mappings to each library, and the browser build's (libc++) turns the
// same draws into other numbers; code whose results must not depend on the build uses these, and
// what the desktop recorded through GCC's library stays as it was.
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace kb {

namespace detail {

// [0, range] from the generator's draws.
template <class Bits>
uint64_t DrawUpTo(Bits& bits, uint64_t range) {
  static_assert(Bits::min() == 0 && Bits::max() == 0xFFFFFFFFu, "a generator of 32-bit draws");
  constexpr uint64_t kDrawRange = 0xFFFFFFFFu;
  if (range < kDrawRange) {
    // Lemire's nearly divisionless method: the high half of draw x bound, with the few draws
    // that would favour some numbers drawn again.
    const uint32_t bound = static_cast<uint32_t>(range + 1);
    uint64_t product = static_cast<uint64_t>(static_cast<uint32_t>(bits())) * bound;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < bound) {
      const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
      while (low < threshold) {
        product = static_cast<uint64_t>(static_cast<uint32_t>(bits())) * bound;
        low = static_cast<uint32_t>(product);
      }
    }
    return product >> 32;
  }
  if (range == kDrawRange) return static_cast<uint32_t>(bits());
  // Wider than one draw: the high part drawn first, then one draw below it, again on overflow.
  uint64_t high = 0, out = 0;
  do {
    high = (kDrawRange + 1) * DrawUpTo(bits, range / (kDrawRange + 1));
    out = high + static_cast<uint32_t>(bits());
  } while (out > range || out < high);
  return out;
}

}  // namespace detail

// [low, high], low <= high: std::uniform_int_distribution<Int>(low, high)(bits).
template <class Int, class Bits>
requires std::is_integral_v<Int> &&(sizeof(Int) <= 8) Int DrawBetween(Bits& bits, Int low, Int high) {
  using Unsigned = std::make_unsigned_t<Int>;
  const uint64_t range = static_cast<Unsigned>(static_cast<Unsigned>(high) - static_cast<Unsigned>(low));
  const uint64_t drawn = detail::DrawUpTo(bits, range) + static_cast<Unsigned>(low);
  return static_cast<Int>(static_cast<Unsigned>(drawn));
}

// [low, high): std::uniform_real_distribution<float>(low, high)(bits).
template <class Bits>
float DrawBetween(Bits& bits, float low, float high) {
  static_assert(Bits::min() == 0 && Bits::max() == 0xFFFFFFFFu, "a generator of 32-bit draws");
  float unit = static_cast<float>(static_cast<uint32_t>(bits())) / 4294967296.0f;
  // A draw that rounds up to 2^32 would give 1, outside [0, 1).
  if (unit >= 1.0f) unit = std::nextafter(1.0f, 0.0f);
  return unit * (high - low) + low;
}

}  // namespace kb
