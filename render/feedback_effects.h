#pragma once
// The looks that mark moments of play, started by the game's cues (platform/effects.h): a
// struck multiplier block bursts, pops and flies its "x5!" up; an enemy that pays its cash shows
// "+10" over its body; a gun that drops off the course flashes the screen's edges red.
//
// Timed on the engine's real clock, so slow motion does not stretch them, and turned into
// draw-list items frame by frame. They only look: nothing here reaches the game.
#include <cstddef>
#include <vector>

#include "platform/effects.h"
#include "render/draw_list.h"

namespace kb::render {

struct Viewport;

class FeedbackEffects {
 public:
  // Seconds each look lasts.
  static constexpr double kStrikeSeconds = 1.3;
  static constexpr double kCashPopSeconds = 1.0;
  static constexpr double kFlashSeconds = 0.7;
  static constexpr int kSparksPerBurst = 28;

  FeedbackEffects();
  void Start(const FeedbackCue& cue);
  // Off: nothing is drawn, though running looks keep their clocks (for pictures and tests
  // that compare a frame with and without them).
  void SetEnabled(bool on) { _enabled = on; }
  bool enabled() const { return _enabled; }
  size_t running() const { return _running.size(); }

  // Drops what has ended; the scale pops for this frame's walk of the scene.
  std::span<const ScalePop> Advance(double now);
  // The sparks, rising labels and edge flash of this frame, placed through the list's view.
  void AddTo(DrawList& list, double now, int width, int height) const;

 private:
  static constexpr size_t kMostRunning = 32;

  struct Running {
    CueKind kind;
    Vector3 position;
    Ref<GameObject> object;
    double start;
    char text[16];
    size_t length;
  };
  void AddStrike(const Running& effect, float age, DrawList& list, const Matrix4x4& clip, int width,
                 int height) const;
  void AddCashPop(const Running& effect, float age, DrawList& list, const Matrix4x4& clip, int width,
                  int height) const;

  bool _enabled = true;
  std::vector<Running> _running;
  std::vector<ScalePop> _pops;
};

// Where a world point lands on a width x height screen, in pixels (y up); false behind the eye.
bool ProjectToScreen(const Matrix4x4& clipFromWorld, Vector3 world, int width, int height, float* x,
                     float* y);

}  // namespace kb::render
