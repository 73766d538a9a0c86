/*
 * Play and Stop record only times, counts and the emission pose; everything else is derived from
 * these and the game clock. Elapsed and EmissionEnd turn them into seconds since Play, Walk goes
 * through the births whose particles are still alive, and SampleParticle works out the look of one
 * of them. Drawing and counting share Walk, so both see the same particles.
 */
#include "platform/effects/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/engine_core.h"
#include "platform/engine/game_object.h"

namespace kb {

KB_REGISTER(ParticleSystem, s) {
  s.Field("duration", &ParticleSystem::duration);
  s.Field("looping", &ParticleSystem::looping);
  s.Field("playOnAwake", &ParticleSystem::playOnAwake);
  s.Field("burstCount", &ParticleSystem::burstCount);
  s.Field("rateOverTime", &ParticleSystem::rateOverTime);
  s.Field("startLifetime", &ParticleSystem::startLifetime);
  s.Field("startSpeed", &ParticleSystem::startSpeed);
  s.Field("startSize", &ParticleSystem::startSize);
  s.Field("endSize", &ParticleSystem::endSize);
  s.Field("startColor", &ParticleSystem::startColor);
  s.Field("endColor", &ParticleSystem::endColor);
  s.Field("coneAngle", &ParticleSystem::coneAngle);
  s.Field("gravityModifier", &ParticleSystem::gravityModifier);
  s.Field("simulateInWorld", &ParticleSystem::simulateInWorld);
  s.Operation("Play", &ParticleSystem::Play);
  s.Operation("Stop", &ParticleSystem::Stop);
}

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Enough cycles of a looping effect that a long-lived particle still shows.
constexpr int kMaxCyclesSampled = 64;

double Now() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->clock().time : 0.0;
}

// The project's gravity (the physics world's may differ; particles are only a look).
Vector3 Gravity() {
  const Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->settings().gravity : Vector3{0, -9.81f, 0};
}

// A well-mixed 32-bit hash, so particle i of a play always looks the same.
uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
float Unit(uint32_t h) {
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

Color LerpColor(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  ++_playCount;
  _playTime = Now();
  // Without this reset, a Stop at the same clock time as this Play would pass the test in
  // EmissionEnd and end the new play at 0 seconds.
  _stopTime = -1;
  _emitPosition = transform().position();
  _emitRotation = transform().rotation();
}

void ParticleSystem::Stop() {
  ++_stopCount;
  // Only the first Stop after a Play sets the time; later ones are counted but cannot prolong the
  // emission.
  if (_playTime >= 0 && _stopTime < _playTime) _stopTime = Now();
}

float ParticleSystem::Elapsed() const {
  return _playTime < 0 ? -1.0f : static_cast<float>(Now() - _playTime);
}

float ParticleSystem::EmissionEnd() const {
  // The earlier end wins: a one-shot of duration 0.1 stopped after 0.04 s ends at 0.04, stopped
  // after 5 s it still ends at 0.1.
  const float stopAt = _stopTime >= _playTime ? static_cast<float>(_stopTime - _playTime) : kInfinity;
  const float natural = looping && duration > 0 ? kInfinity : std::max(0.0f, duration);
  return std::min(stopAt, natural);
}

bool ParticleSystem::isEmitting() const {
  const float e = Elapsed();
  return e >= 0 && e < EmissionEnd();
}

bool ParticleSystem::isPlaying() const {
  const float e = Elapsed();
  // This goes by time, not by a count of particles: a birth at the very end of emission would live
  // one more lifetime.
  return e >= 0 && e <= EmissionEnd() + std::max(0.0f, startLifetime);
}

// Calls fn(index, emittedAt, age) for every particle alive now.
template <class Fn>
void ParticleSystem::Walk(Fn&& fn) const {
  const float e = Elapsed();
  const float life = startLifetime;
  if (e < 0 || life <= 0) return;
  const float emissionEnd = EmissionEnd();
  const bool cycles = looping && duration > 0;
  int firstCycle = 0, lastCycle = 0;
  if (cycles) {
    lastCycle = static_cast<int>(std::floor(e / duration));
    // Starts one cycle before the one that holds the oldest possible live birth; the age tests
    // below drop the surplus. With duration 1, lifetime 2.5 and 10.2 s elapsed, births since 7.7
    // are alive and the walk covers cycles 6 to 10.
    firstCycle = std::max(
        {0, static_cast<int>(std::floor((e - life - duration) / duration)), lastCycle - kMaxCyclesSampled});
  }
  // Rounded up because the first birth falls on the cycle's start: rate 25 over 0.1 s gives 2.5,
  // so three births at 0, 0.04 and 0.08.
  const int streamCount =
      rateOverTime > 0 ? static_cast<int>(std::ceil(rateOverTime * std::max(0.0f, duration))) : 0;
  for (int c = firstCycle; c <= lastCycle; ++c) {
    const float start = static_cast<float>(c) * (cycles ? duration : 0.0f);
    // A stop exactly on a cycle's boundary allows no further burst. Cycle 0 is exempt, so an
    // effect with zero duration still gives its burst.
    if (start > emissionEnd || (start == emissionEnd && c > 0)) break;
    // Each cycle has its own range of 65536 indices, so a particle keeps its index, and with it
    // its look, while `firstCycle` moves on.
    uint32_t index = static_cast<uint32_t>(c) * 0x10000u;
    for (int i = 0; i < burstCount; ++i, ++index)
      if (e - start <= life) fn(index, start, e - start);
    for (int j = 0; j < streamCount; ++j, ++index) {
      const float at = start + static_cast<float>(j) / rateOverTime;
      // Births come in rising order, so nothing after this one can qualify. An expired particle is
      // only skipped, since later ones may still be alive.
      if (at > e || at >= emissionEnd) break;
      if (e - at <= life) fn(index, at, e - at);
    }
  }
}

bool ParticleSystem::SampleParticle(uint32_t index, float /*emittedAt*/, float age, Particle& out) const {
  // Mixing in the play count gives successive plays different patterns, while repeated samples
  // within one play agree.
  const uint32_t seed = Mix(index ^ Mix(static_cast<uint32_t>(_playCount)));
  const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
  // Spreading the cosine evenly, not the angle, covers the cone's cap of the sphere evenly instead
  // of crowding its axis.
  const float cosTheta = 1.0f - Unit(seed) * (1.0f - cosMax);
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = Unit(Mix(seed + 1)) * 2.0f * Mathf::PI;
  const float speed = startSpeed * (0.7f + 0.3f * Unit(Mix(seed + 2)));
  const Vector3 local{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
  const Vector3 origin = simulateInWorld ? _emitPosition : transform().position();
  const Quaternion rotation = simulateInWorld ? _emitRotation : transform().rotation();
  const float t = startLifetime > 0 ? std::clamp(age / startLifetime, 0.0f, 1.0f) : 1.0f;
  // Constant acceleration has a closed form, so the position at any age needs no earlier step.
  out.position =
      origin + (rotation * local) * (speed * age) + Gravity() * (0.5f * gravityModifier * age * age);
  out.size = startSize + (endSize - startSize) * t;
  out.color = LerpColor(startColor, endColor, t);
  return true;
}

void ParticleSystem::ForEachParticle(const std::function<void(const Particle&)>& fn) const {
  Particle p;
  Walk([&](uint32_t index, float emittedAt, float age) {
    if (SampleParticle(index, emittedAt, age, p)) fn(p);
  });
}

int ParticleSystem::liveParticleCount() const {
  int n = 0;
  Walk([&](uint32_t, float, float) { ++n; });
  return n;
}

}  // namespace kb
