#include "app/window_presenter.h"

#include <SDL.h>

#include <cstdio>
#include <stdexcept>

#include "app/command_line.h"
#include "platform/android.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/input.h"
#include "platform/vibration.h"
#include "render/glyph_atlas.h"
#include "render/screenshot.h"
#include "ui/UIManager.h"

namespace kb::app {
namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
// The phone's buzz as a view shake: metres of camera wobble at full strength.
constexpr float kShakeStrength = 0.06f;

double SecondsNow() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

// Sleeps while a millisecond's sleep cannot overshoot the moment, then spins the rest: the
// system's sleep wakes late by up to a millisecond or so, which would show as an uneven pace.
void WaitUntil(double moment) {
  constexpr double kSpin = 0.0015;
  for (double left = moment - SecondsNow(); left > 0; left = moment - SecondsNow())
    if (left > kSpin) SDL_Delay(static_cast<Uint32>((left - kSpin) * 1000.0) + 1);
}

// The game is told the true size, while the viewport is kept to at least 1 by 1, so a window
// without any area doesn't yield an empty one.
render::Viewport SyncScreen(const render::Window& window) {
  const render::PixelSize size = window.drawableSize();
  Screen::SetSize(size.width, size.height);
  return {size.width > 0 ? size.width : 1, size.height > 0 ? size.height : 1};
}

std::unique_ptr<render::Renderer> MakeRenderer(Engine& engine, const WindowParts& parts) {
  try {
    return std::make_unique<render::Renderer>(engine, parts.font);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kickback: cannot draw: %s\n", e.what());
    return nullptr;
  }
}

}  // namespace

// The font is looked for first, so a missing one is reported without a window flashing up.
bool WindowParts::Open(const render::WindowOptions& options, std::string* error) {
  std::string fontError;
  font = render::FindFont(&fontError);
  if (font.empty()) {
    if (error) *error = fontError;
    return false;
  }
  window = render::Window::Open(options, error);
  return window != nullptr;
}

// ---- the window ----

WindowPresenter::WindowPresenter(WindowParts parts, std::optional<devtools::DevToolsOptions> tools)
    : _parts(std::move(parts)),
      _events({[this] { _parts.window->ToggleFullScreen(); },
               [this](bool paused) { _audio->SetPaused(paused); }}),
      _toolOptions(std::move(tools)) {}

bool WindowPresenter::Attach(Engine& engine) {
  _renderer = MakeRenderer(engine, _parts);
  if (!_renderer) return false;
  // The scene is laid out for the window's size from its first load on.
  _renderer->SetViewport(SyncScreen(*_parts.window));
  Log::Info(_parts.window->Describe());
  _audio = std::make_unique<render::Audio>();
  if (!_audio->available()) Log::Warning(_audio->problem() + "; the game plays silent");
  _renderer->SetAudio(_audio.get());
  render::Renderer* renderer = _renderer.get();
  Android::SetToastOverlay(
      [renderer](std::string_view message, float seconds) { renderer->ShowToast(message, seconds); });
  Vibration::SetListener([renderer](const VibrationRequest& request) {
    const float strength = request.amplitude < 0 ? 1.0f : static_cast<float>(request.amplitude) / 255.0f;
    renderer->Shake(static_cast<float>(request.milliseconds) / 1000.0f, kShakeStrength * strength);
  });
  if (_toolOptions) {
    devtools::DevToolsOptions options = *_toolOptions;
    options.say = [renderer](std::string_view message) { renderer->ShowToast(message, 4.0f); };
    options.sayFor = [renderer](std::string_view message, float seconds) {
      renderer->ShowToast(message, seconds);
    };
    options.window = _parts.window->handle();
    _tools = std::make_unique<devtools::DevTools>(std::move(options));
    _tools->Attach(engine);
  }
  _pacer.BeginFrame(SecondsNow());
  return true;
}

float WindowPresenter::BeginFrame(Engine& engine, uint64_t, bool) {
  PumpEvents(engine);
  // Paused in the inspector: the same scene is drawn again with the tools over it, and the game
  // runs no frame until a step or the end of the pause.
  while (_tools && !engine.quitRequested() && _tools->HoldFrame()) {
    _renderer->SetViewport(SyncScreen(*_parts.window));
    _renderer->DrawFrame();
    DrawToolsAndShow(engine);
    _pacer.BeginFrame(SecondsNow());
    PumpEvents(engine);
  }
  _renderer->SetViewport(SyncScreen(*_parts.window));
  _audio->SetEnabled(UIManager::SoundAllowed);
  const float real = static_cast<float>(_pacer.BeginFrame(SecondsNow()));
  return _tools ? devtools::DevTools::kFrameSeconds : real;
}

// The game's target frame rate (60) is kept whether or not the display's vsync makes the swap
// wait, so a fast monitor or a driver without vsync does not run the game faster.
void WindowPresenter::EndFrame(Engine& engine, uint64_t, bool) {
  if (_tools) _tools->AfterFrame(engine);
  DrawToolsAndShow(engine);
}

void WindowPresenter::DrawToolsAndShow(Engine& engine) {
  if (_tools) {
    const render::PixelSize size = _parts.window->drawableSize();
    _tools->Draw(engine, size.width, size.height);
  }
  WaitUntil(_pacer.Deadline(SecondsNow(), engine.clock().targetFrameRate));
  _parts.window->Present();
}

void WindowPresenter::PumpEvents(Engine& engine) {
  SDL_Window* window = _parts.window->handle();
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window, &ww, &wh);
  const render::PixelSize drawable = _parts.window->drawableSize();
  const render::ScreenMapping mapping{ww, wh, drawable.width, drawable.height};
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (!_tools || !_tools->TakeEvent(engine, event)) _events.Handle(engine, event, mapping);
}

void WindowPresenter::Detach(Engine&) {
  _tools.reset();
  Android::SetToastOverlay(nullptr);
  Vibration::SetListener(nullptr);
  _renderer.reset();
  _audio.reset();
}

// ---- the screenshot ----

bool ScreenshotPresenter::Attach(Engine& engine) {
  if (_inspector) {
    _logLines = std::make_unique<devtools::LogLines>();
    _eventLines = std::make_unique<devtools::EventLines>();
  }
  _renderer = MakeRenderer(engine, _parts);
  if (!_renderer) return false;
  _renderer->SetViewport(SyncScreen(*_parts.window));
  return true;
}

float ScreenshotPresenter::BeginFrame(Engine&, uint64_t, bool last) {
  // The game does not depend on what is drawn, so only the frame that is kept is drawn.
  _renderer->SetDrawing(last);
  _renderer->SetViewport(SyncScreen(*_parts.window));
  // A fixed step keeps the captured moment independent of how fast the machine runs.
  return kFixedFrame;
}

void ScreenshotPresenter::EndFrame(Engine& engine, uint64_t, bool last) {
  if (!last) return;
  const render::PixelSize size = _parts.window->drawableSize();
  if (_physicsView) devtools::DrawPhysicsView(engine, size.width, size.height);
  if (_inspector)
    devtools::DrawInspector(engine, _parts.window->handle(), _logLines.get(), _eventLines.get());
  const render::PixelImage image = render::ReadFramebuffer(size.width, size.height);
  std::string error;
  const render::PngWrite wrote = render::WritePng(image, _out, &error);
  if (wrote == render::PngWrite::Written) {
    _exitCode = 0;
    std::printf("Wrote %s (%dx%d)\n", _out.string().c_str(), image.width, image.height);
    return;
  }
  _exitCode = wrote == render::PngWrite::FileFailed ? kExitCannotWrite : kExitCannot;
  std::fprintf(stderr, "kickback: --out: %s\n", error.c_str());
}

void ScreenshotPresenter::Detach(Engine&) {
  _renderer.reset();
}

}  // namespace kb::app
