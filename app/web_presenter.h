#pragma once
// The page in a browser: the game drawn with WebGL 2 on the page's canvas, touches and the mouse
// as fingers, the page hidden or shown as the engine's pause and focus, sound through Web Audio.
// Its events do to the game what the window's do (app/window_events.h), keys included.
// The browser calls the frames (requestAnimationFrame); this presenter only says whether one that
// came is due, how long it covers, and feeds it the input that arrived since.
#include <cstdint>
#include <deque>
#include <memory>

#include "app/frame_pacer.h"
#include "app/presenter.h"
#include "app/window_events.h"
#include "platform/engine/math.h"
#include "render/audio.h"
#include "render/renderer.h"
#include "render/window.h"

namespace kb::app {

enum class TouchPhase { Down, Move, Up };

class WebPresenter final : public Presenter {
 public:
  // `fixedStep`: every animation frame is one 1/60 s frame, as headless (the browser test).
  explicit WebPresenter(bool fixedStep);
  bool Attach(Engine& engine) override;
  float BeginFrame(Engine& engine, uint64_t index, bool last) override;
  void EndFrame(Engine& engine, uint64_t index, bool last) override;
  void Detach(Engine& engine) override;
  bool windowed() const override { return true; }

  // An animation frame came: false when it came early and is skipped, so a 120 Hz screen still
  // sees the game's 60 frames a second. The frames that run cover the real time since the one
  // before, at most the longest frame, as in the window.
  bool FrameDue(Engine& engine);
  // A finger from the browser, in CSS pixels from the canvas's top left.
  void Touch(Engine& engine, int finger, TouchPhase phase, double cssX, double cssY);
  // A key went down or up (a repeat of a held key is not passed here).
  void Key(Engine& engine, KeyCode key, bool down);
  // A finger fed for a frame to come, in the game's screen pixels from the bottom left (the
  // browser test plays recorded taps this way, frame for frame).
  void TouchAtFrame(uint64_t frame, int finger, TouchPhase phase, Vector2 point);
  // The page was hidden or shown again.
  void Visibility(Engine& engine, bool hidden);
  // Off: frames run but are not drawn, the last drawn one stays on the page. The game does not
  // depend on what is drawn, so a test that looks at a few frames draws only those (as the
  // screenshot command does).
  void SetDrawing(bool on);

 private:
  struct Scripted {
    uint64_t frame;
    int finger;
    TouchPhase phase;
    Vector2 point;
  };
  void Finger(Engine& engine, int finger, TouchPhase phase, Vector2 point);

  bool _fixedStep;
  std::unique_ptr<render::Window> _window;
  std::unique_ptr<render::Renderer> _renderer;
  std::unique_ptr<render::Audio> _audio;
  WindowEvents _events;
  std::deque<Scripted> _scripted;
  uint64_t _nextFrame = 0;
  FramePacer _pacer;
  double _realSeconds = 0;
};

}  // namespace kb::app
