#pragma once
// A particle effect: on Play a burst of particles (and optionally a stream while it emits)
// leaves the object along its forward (+z) axis within a cone, then moves, grows or shrinks and
// fades over its lifetime.
//
// Particles are not stored: each one is a pure function of the effect's play time and its
// index, so an effect costs nothing per frame and the renderer samples it when it draws
// (ForEachParticle). Times are game time, so effects slow down with slow motion.
#include <cstdint>
#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kb {

struct Particle {
  Vector3 position;  // world space
  float size = 0;    // world units, diameter
  Color color;
};

class ParticleSystem final : public Component {
  KB_COMPONENT(ParticleSystem)

 public:
  // ---- authored ----
  float duration = 0.1f;     // seconds of emission of one cycle
  bool looping = false;      // start a new cycle every `duration` until stopped
  bool playOnAwake = false;  // plays whenever the object becomes active
  int burstCount = 10;       // particles at the start of each cycle
  float rateOverTime = 0;    // further particles per second during the cycle
  float startLifetime = 0.3f;
  float startSpeed = 3;
  float startSize = 0.15f;
  float endSize = 0;  // size at the end of a particle's life
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  float coneAngle = 25;          // half-angle of the emission cone about +z, degrees (180: every way)
  float gravityModifier = 0;     // share of the world's gravity acting on the particles
  bool simulateInWorld = false;  // particles stay where they were emitted instead of following the object

  // ---- requests ----
  void Play();
  // Ends emission; particles already out live their life.
  void Stop();
  // Hidden effects keep running and are not drawn.
  void SetVisible(bool visible) { _visible = visible; }
  bool visible() const { return _visible; }

  // Emitting, or particles still alive.
  bool isPlaying() const;
  bool isEmitting() const;
  // What was asked since creation.
  int playCount() const { return _playCount; }
  int stopCount() const { return _stopCount; }
  // Game time of the last Play (and Stop), or -1.
  double lastPlayTime() const { return _playTime; }

  // The live particles now, for drawing; calls fn once per particle. Allocates nothing.
  void ForEachParticle(const std::function<void(const Particle&)>& fn) const;
  int liveParticleCount() const;

 protected:
  void OnEnable() override;

 private:
  float Elapsed() const;
  float EmissionEnd() const;  // seconds after Play at which emission stops (infinite while looping)
  bool SampleParticle(uint32_t index, float emittedAt, float age, Particle& out) const;
  template <class Fn>
  void Walk(Fn&& fn) const;

  bool _visible = true;
  int _playCount = 0;
  int _stopCount = 0;
  double _playTime = -1;
  double _stopTime = -1;
  Vector3 _emitPosition;  // for simulateInWorld: where the object was at Play
  Quaternion _emitRotation;
};

}  // namespace kb
