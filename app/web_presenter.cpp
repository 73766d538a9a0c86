/*
 * Runs the game on a browser canvas. Attach opens the window, renderer and sound; after that
 * FrameDue has to let an animation frame through before BeginFrame runs, because it stores the
 * real time that BeginFrame returns. Live touches and keys go through _events as soon as they are
 * reported, while scripted fingers wait in _scripted, sorted by frame, until BeginFrame reaches
 * their frame.
 */
#include "app/web_presenter.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/vibration.h"
#include "ui/UIManager.h"

extern "C" {
// web/library.js
void kb_page_toggle_fullscreen();
}

namespace kb::app {
namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr float kShakeStrength = 0.06f;
constexpr const char* kCanvas = "#canvas";

double SecondsNow() {
  return emscripten_get_now() / 1000.0;
}

// The game is told the true size, but the viewport is kept at least 1 by 1: a canvas of 0x600
// gives a viewport of 1x600.
render::Viewport SyncScreen(const render::Window& window) {
  const render::PixelSize size = window.drawableSize();
  Screen::SetSize(size.width, size.height);
  return {size.width > 0 ? size.width : 1, size.height > 0 ? size.height : 1};
}

render::WindowEventKind PointerKind(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Down:
      return render::WindowEventKind::PointerDown;
    case TouchPhase::Move:
      return render::WindowEventKind::PointerMove;
    case TouchPhase::Up:
      break;
  }
  return render::WindowEventKind::PointerUp;
}

}  // namespace

WebPresenter::WebPresenter(bool fixedStep)
    : _fixedStep(fixedStep),
      _events({[] { kb_page_toggle_fullscreen(); },
               [this](bool paused) {
                 // _audio is null before Attach and after Detach.
                 if (_audio) _audio->SetPaused(paused);
               },
               /*mayQuit=*/false}) {}

bool WebPresenter::Attach(Engine& engine) {
  std::string error;
  _window = render::Window::Open(render::WindowOptions{}, &error);
  if (!_window) {
    std::fprintf(stderr, "kickback: cannot draw: %s\n", error.c_str());
    return false;
  }
  try {
    _renderer = std::make_unique<render::Renderer>(engine, "/fonts/DejaVuSans-Bold.ttf");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kickback: cannot draw: %s\n", e.what());
    return false;
  }
  _renderer->SetViewport(SyncScreen(*_window));
  Log::Info(_window->Describe());
  _audio = std::make_unique<render::Audio>();
  if (!_audio->available()) Log::Warning(_audio->problem() + "; the game plays silent");
  _renderer->SetAudio(_audio.get());
  // The listener keeps a bare pointer, so Detach has to clear it before the renderer is destroyed.
  render::Renderer* renderer = _renderer.get();
  Vibration::SetListener([renderer](const VibrationRequest& request) {
    // A negative amplitude counts as full strength; 51 gives 51/255 = 0.2, a shake of 0.06 * 0.2 =
    // 0.012.
    const float strength = request.amplitude < 0 ? 1.0f : static_cast<float>(request.amplitude) / 255.0f;
    renderer->Shake(static_cast<float>(request.milliseconds) / 1000.0f, kShakeStrength * strength);
  });
  _pacer.BeginFrame(SecondsNow());
  return true;
}

bool WebPresenter::FrameDue(Engine& engine) {
  if (_fixedStep) return true;
  const double now = SecondsNow();
  // A skipped frame does not restart the pacer, so its time goes to the next frame that runs.
  if (!_pacer.Due(now, engine.clock().targetFrameRate)) return false;
  _realSeconds = _pacer.BeginFrame(now);
  return true;
}

float WebPresenter::BeginFrame(Engine& engine, uint64_t index, bool) {
  _renderer->SetViewport(SyncScreen(*_window));
  _audio->SetEnabled(UIManager::SoundAllowed);
  // index counts from 0, so index 0 feeds the fingers scripted for frame 1. An entry for a frame
  // already past is fed now, not dropped.
  _nextFrame = index + 1;
  // Fed fingers for this frame (frames count from 1), as the tap script feeds headless.
  while (!_scripted.empty() && _scripted.front().frame <= _nextFrame) {
    const Scripted s = _scripted.front();
    _scripted.pop_front();
    Finger(engine, s.finger, s.phase, s.point);
  }
  return _fixedStep ? kFixedFrame : static_cast<float>(_realSeconds);
}

void WebPresenter::EndFrame(Engine&, uint64_t, bool) {}

void WebPresenter::Detach(Engine&) {
  // Users go before what they use: the listener points to the renderer, and the renderer was given
  // the sound.
  Vibration::SetListener(nullptr);
  _renderer.reset();
  _audio.reset();
  _window.reset();
}

void WebPresenter::Finger(Engine& engine, int finger, TouchPhase phase, Vector2 point) {
  _events.Apply(engine, {PointerKind(phase), finger, point});
}

void WebPresenter::Key(Engine& engine, KeyCode key, bool down) {
  _events.Apply(engine,
                {down ? render::WindowEventKind::KeyDown : render::WindowEventKind::KeyUp, 0, {}, key});
}

void WebPresenter::Touch(Engine& engine, int finger, TouchPhase phase, double cssX, double cssY) {
  if (!_window) return;
  double cssWidth = 1, cssHeight = 1;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const render::PixelSize pixels = _window->drawableSize();
  // The canvas may have more pixels than CSS units, and CSS counts y from the top. With a 400x800
  // canvas drawn at 800x1600, a touch at (100, 200) becomes (200, 1600 - 400) = (200, 1200).
  const double sx = cssWidth > 0 ? pixels.width / cssWidth : 1.0;
  const double sy = cssHeight > 0 ? pixels.height / cssHeight : 1.0;
  const Vector2 point{static_cast<float>(cssX * sx), static_cast<float>(pixels.height - cssY * sy)};
  Finger(engine, finger, phase, point);
}

void WebPresenter::TouchAtFrame(uint64_t frame, int finger, TouchPhase phase, Vector2 point) {
  // Inserting after the entries of the same frame keeps their call order, so a down and an up both
  // fed for frame 7 arrive in that order.
  const auto later = std::upper_bound(_scripted.begin(), _scripted.end(), frame,
                                      [](uint64_t f, const Scripted& s) { return f < s.frame; });
  _scripted.insert(later, Scripted{frame, finger, phase, point});
}

void WebPresenter::SetDrawing(bool on) {
  if (_renderer) _renderer->SetDrawing(on);
}

// Hidden, the page is an app gone to the background: it loses the focus and pauses; shown
// again, it resumes and has the focus back.
void WebPresenter::Visibility(Engine& engine, bool hidden) {
  using Kind = render::WindowEventKind;
  // Apply drops a state it already has, so being told twice that the page is hidden pauses once.
  for (const Kind kind :
       hidden ? std::array{Kind::FocusLost, Kind::Minimised} : std::array{Kind::Restored, Kind::FocusGained})
    _events.Apply(engine, {kind});
}

}  // namespace kb::app
