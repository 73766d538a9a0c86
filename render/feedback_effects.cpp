/*
 * Turns play cues into short looks that are computed afresh each frame from their age. Start
 * stores a cue with its start time and ready-made label text, Advance drops the ended ones and
 * returns the scale pops, and AddTo writes sparks, labels and the edge flash into the draw list.
 * Both take the same kind of clock as the cue's realTime. AddTo removes nothing itself, so Advance
 * has to run each frame to end the looks.
 */
#include "render/feedback_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/game_object.h"

namespace kb::render {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kPopSeconds = 0.32f;
constexpr float kPopGrowth = 0.35f;  // how much larger the block gets at the top of its pop
constexpr float kSparkSeconds = 0.75f;
constexpr float kGlowSeconds = 0.3f;

float Clamp01(float v) {
  return std::min(1.0f, std::max(0.0f, v));
}

// 0 -> 1 with a small overshoot: a label that pops into view.
float PopIn(float t) {
  t = Clamp01(t);
  const float back = 1.8f;
  // u runs from -1 to 0. At t = 0 the result is 1 + (-2.8 + 1.8) = 0, it peaks near 1.11 around t
  // = 0.57, and it settles at exactly 1.
  const float u = t - 1.0f;
  return 1.0f + u * u * ((back + 1.0f) * u + back);
}

float EaseOut(float t) {
  t = Clamp01(t);
  return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
}

// A fixed spread for spark i of n: evenly over the sphere (the golden-angle spiral) with a
// speed of its own. No random numbers: the game's random state is not the looks' to draw from.
Vector3 SparkDirection(int i, int n) {
  // The half step keeps sparks off the poles: with n = 28, y runs from 0.964 down to -0.964.
  const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
  const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
  const float angle = static_cast<float>(i) * 2.39996323f;
  // Flattening and lifting y tilts the burst upwards, to about -0.52 to 1.02, so the result is not
  // a unit vector.
  return {r * std::cos(angle), y * 0.8f + 0.25f, r * std::sin(angle)};
}

float SparkSpeed(int i) {
  // The unsigned product wraps, and its top byte picks a repeatable speed from 7 to 14: i = 0
  // gives 7, i = 1 gives byte 158 and about 11.3.
  const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
  return 7.0f + static_cast<float>(h >> 24) / 255.0f * 7.0f;
}

}  // namespace

bool ProjectToScreen(const Matrix4x4& clipFromWorld, Vector3 world, int width, int height, float* x,
                     float* y) {
  const Vector4 clip = clipFromWorld.Multiply({world.x, world.y, world.z, 1.0f});
  // Also keeps the divisions below away from zero. On false, x and y are left as they were; a
  // point off to the side still returns true, with pixels outside the screen.
  if (clip.w <= 1e-4f) return false;
  *x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
  *y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
  return true;
}

FeedbackEffects::FeedbackEffects() {
  // Start caps the running looks at this number and each gives at most one pop, so neither vector
  // has to grow during play.
  _running.reserve(kMostRunning);
  _pops.reserve(kMostRunning);
}

void FeedbackEffects::Start(const FeedbackCue& cue) {
  // New looks are appended, so the front one is the earliest started: a 33rd cue pushes out the
  // first.
  if (_running.size() == kMostRunning) _running.erase(_running.begin());
  Running effect{cue.kind, cue.position, cue.object, cue.realTime, {}, 0};
  int written = 0;
  if (cue.kind == CueKind::Strike)
    written = std::snprintf(effect.text, sizeof effect.text, "x%d!", cue.amount);
  else if (cue.kind == CueKind::CashPop)
    written = std::snprintf(effect.text, sizeof effect.text, "+%d", cue.amount);
  // snprintf returns the length it wanted, or a negative number on failure, so this is held to
  // what the buffer can contain. An amount of 5 gives "x5!" and length 3; a dropped gun keeps
  // length 0.
  effect.length = static_cast<size_t>(std::clamp(written, 0, static_cast<int>(sizeof effect.text) - 1));
  _running.push_back(effect);
}

// The returned span points into _pops and holds only until the next call.
std::span<const ScalePop> FeedbackEffects::Advance(double now) {
  std::erase_if(_running, [now](const Running& effect) {
    const double life = effect.kind == CueKind::Strike    ? kStrikeSeconds
                        : effect.kind == CueKind::CashPop ? kCashPopSeconds
                                                          : kFlashSeconds;
    return now - effect.start > life;
  });
  _pops.clear();
  // Comes after the pruning, so looks still end while drawing is off.
  if (!_enabled) return {};
  for (const Running& effect : _running) {
    if (effect.kind != CueKind::Strike) continue;
    // Subtracted as doubles before narrowing, because a float could not hold a large clock value
    // finely enough.
    const float age = static_cast<float>(now - effect.start);
    const GameObject* block = effect.object.Get();
    // Without its block a strike loses only the pop; the burst and label use the stored position.
    if (!block || age >= kPopSeconds) continue;
    // Half a sine wave: scale 1 at the start, 1.35 at 0.16 s and 1 again at 0.32 s, so the block
    // returns to size without a jump.
    _pops.push_back({block, 1.0f + kPopGrowth * std::sin(kPi * Clamp01(age / kPopSeconds))});
  }
  return _pops;
}

void FeedbackEffects::AddTo(DrawList& list, double now, int width, int height) const {
  if (!_enabled) return;
  const Matrix4x4 clip = list.view().projection * list.view().viewMatrix;
  for (const Running& effect : _running) {
    // A cue stamped later than now counts as just begun; a negative age would send the sparks
    // inwards.
    const float age = static_cast<float>(std::max(0.0, now - effect.start));
    switch (effect.kind) {
      case CueKind::Strike:
        if (list.view().hasCamera) AddStrike(effect, age, list, clip, width, height);
        break;
      case CueKind::CashPop:
        if (list.view().hasCamera) AddCashPop(effect, age, list, clip, width, height);
        break;
      case CueKind::Dropped: {
        // Up fast, then away.
        const float rise = 0.08f;
        // At 0.04 s the strength is 0.5, at 0.08 s it is 1, and at 0.39 s it is back to 0.5.
        const float strength = age < rise ? age / rise : 1.0f - (age - rise) / (kFlashSeconds - rise);
        // Overlapping flashes do not add up; the strongest wins.
        list.effects().edgeFlash = std::max(list.effects().edgeFlash, Clamp01(strength));
        break;
      }
    }
  }
}

void FeedbackEffects::AddStrike(const Running& effect, float age, DrawList& list, const Matrix4x4& clip,
                                int width, int height) const {
  std::vector<Spark>& sparks = list.effects().sparks;
  if (age < kGlowSeconds) {
    const float t = age / kGlowSeconds;
    sparks.push_back({effect.position, 1.2f + 3.5f * EaseOut(t), {1.0f, 0.92f, 0.6f, 0.9f * (1.0f - t)}});
  }
  if (age < kSparkSeconds) {
    const float t = age / kSparkSeconds;
    // Fast at first, slowed as by air: the distance covered tends to speed / drag.
    const float drag = 2.5f;
    // Closed form of the slowed motion, so no spark state is kept between frames. At 0.75 s this
    // is about 0.34, and a speed of 14 gives about 4.7 of its limit of 5.6.
    const float travelled = (1.0f - std::exp(-drag * age)) / drag;
    for (int i = 0; i < kSparksPerBurst; ++i) {
      const Vector3 along = SparkDirection(i, kSparksPerBurst) * (SparkSpeed(i) * travelled);
      const Vector3 fall{0, -2.0f * age * age, 0};
      // Saturated, so they read on the white course and the pale sky alike.
      const Color color =
          i % 3 == 0 ? Color{1.0f, 0.85f, 0.15f, 1.0f - t} : Color{1.0f, 0.45f, 0.05f, 1.0f - t};
      sparks.push_back({effect.position + along + fall, 0.8f * (1.0f - t) + 0.1f, color});
    }
  }
  float x = 0, y = 0;
  // Only the label needs a screen position, so the sparks are already in the list when this
  // returns.
  if (!ProjectToScreen(clip, effect.position, width, height, &x, &y)) return;
  const float life = static_cast<float>(kStrikeSeconds);
  const float h = static_cast<float>(height);
  // Full strength until the last 0.35 s, then down to 0 at the end of the look.
  const float fade = Clamp01((life - age) / 0.35f);
  // Sizes follow the screen height: at 1080 the text settles at 81 pixels and rises about 151 in
  // all.
  const float pixels = h * 0.075f * PopIn(age / 0.25f);
  y += h * 0.14f * EaseOut(age / life);
  list.effects().labels.push_back({{effect.text, effect.length}, x, y, pixels, {1.0f, 0.86f, 0.25f, fade}});
}

void FeedbackEffects::AddCashPop(const Running& effect, float age, DrawList& list, const Matrix4x4& clip,
                                 int width, int height) const {
  float x = 0, y = 0;
  if (!ProjectToScreen(clip, effect.position, width, height, &x, &y)) return;
  const float life = static_cast<float>(kCashPopSeconds);
  const float h = static_cast<float>(height);
  // The same scheme as a strike's label, but smaller and shorter: at height 1080 it settles near
  // 45 pixels and rises about 76.
  const float fade = Clamp01((life - age) / 0.3f);
  const float pixels = h * 0.042f * PopIn(age / 0.2f);
  y += h * 0.07f * EaseOut(age / life);
  list.effects().labels.push_back({{effect.text, effect.length}, x, y, pixels, {0.55f, 1.0f, 0.4f, fade}});
}

}  // namespace kb::render
