#include "render/sound_synth.h"

#include <algorithm>
#include <cmath>

namespace kb::render {
namespace {

constexpr float kTwoPi = 6.2831853f;

// A small fixed-seed generator: noise that is the same at every start.
struct Noise {
  uint32_t state = 0x9E3779B9u;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

struct Buffer {
  std::vector<float> samples;
  explicit Buffer(float seconds) : samples(static_cast<size_t>(seconds * kSampleRate), 0.0f) {}
  float Time(size_t i) const { return static_cast<float>(i) / kSampleRate; }
};

// Noise through a one-pole low-pass whose cut-off falls over time.
void AddNoiseBurst(Buffer& b, float gain, float decay, float brightStart, float brightEnd) {
  Noise noise;
  float low = 0;
  for (size_t i = 0; i < b.samples.size(); ++i) {
    const float t = b.Time(i);
    const float k =
        std::clamp(brightStart + (brightEnd - brightStart) * t / b.Time(b.samples.size()), 0.01f, 1.0f);
    low += (noise.Next() - low) * k;
    b.samples[i] += low * gain * std::exp(-t * decay);
  }
}

// A sine sweeping from f0 to f1 (exponentially), with an exponential decay.
void AddSweep(Buffer& b, float gain, float f0, float f1, float decay, float start = 0) {
  float phase = 0;
  const float length = b.Time(b.samples.size());
  for (size_t i = static_cast<size_t>(start * kSampleRate); i < b.samples.size(); ++i) {
    const float t = b.Time(i) - start;
    const float f = f0 * std::pow(f1 / f0, std::min(t / (length - start), 1.0f));
    phase += kTwoPi * f / kSampleRate;
    b.samples[i] += std::sin(phase) * gain * std::exp(-t * decay);
  }
}

std::vector<int16_t> ToPcm(Buffer& b) {
  // Short fades at both ends: no click when a sound starts or is cut.
  const size_t fade = std::min<size_t>(64, b.samples.size() / 4);
  for (size_t i = 0; i < fade; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(fade);
    b.samples[i] *= k;
    b.samples[b.samples.size() - 1 - i] *= k;
  }
  float peak = 0;
  for (float s : b.samples) peak = std::max(peak, std::fabs(s));
  const float scale = peak > 0 ? 0.85f / peak : 0.0f;
  std::vector<int16_t> out(b.samples.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(b.samples[i] * scale, -1.0f, 1.0f) * 32767.0f));
  return out;
}

}  // namespace

std::string_view SoundName(GameSound sound) {
  switch (sound) {
    case GameSound::Shot:
      return "shot";
    case GameSound::Break:
      return "break";
    case GameSound::Death:
      return "death";
    case GameSound::Cash:
      return "cash";
  }
  return "?";
}

std::vector<int16_t> SynthesiseSound(GameSound sound) {
  switch (sound) {
    case GameSound::Shot: {
      // A sharp crack over a low thump.
      Buffer b(0.28f);
      AddNoiseBurst(b, 1.0f, 22.0f, 0.9f, 0.15f);
      AddSweep(b, 0.8f, 150.0f, 45.0f, 16.0f);
      return ToPcm(b);
    }
    case GameSound::Break: {
      // Splintering: rattling noise with a hollow knock.
      Buffer b(0.45f);
      AddNoiseBurst(b, 0.8f, 9.0f, 0.5f, 0.3f);
      AddSweep(b, 0.5f, 320.0f, 180.0f, 14.0f);
      AddSweep(b, 0.3f, 520.0f, 260.0f, 20.0f, 0.05f);
      return ToPcm(b);
    }
    case GameSound::Death: {
      // A falling grunt.
      Buffer b(0.5f);
      AddSweep(b, 1.0f, 260.0f, 70.0f, 6.0f);
      AddSweep(b, 0.4f, 390.0f, 105.0f, 7.0f);
      AddNoiseBurst(b, 0.25f, 10.0f, 0.2f, 0.05f);
      return ToPcm(b);
    }
    case GameSound::Cash: {
      // Two bright coin pings, the second a fourth higher.
      Buffer b(0.45f);
      AddSweep(b, 0.7f, 1318.5f, 1318.5f, 9.0f);
      AddSweep(b, 0.35f, 2637.0f, 2637.0f, 14.0f);
      AddSweep(b, 0.7f, 1760.0f, 1760.0f, 8.0f, 0.09f);
      AddSweep(b, 0.35f, 3520.0f, 3520.0f, 12.0f, 0.09f);
      return ToPcm(b);
    }
  }
  return {};
}

}  // namespace kb::render
