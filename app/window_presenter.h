#pragma once
// The presenters that draw: the game's window, and the offscreen screenshot of a run.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/frame_pacer.h"
#include "app/presenter.h"
#include "app/window_sdl_events.h"
#include "devtools/dev_tools.h"
#include "render/audio.h"
#include "render/renderer.h"
#include "render/window.h"

namespace kb::app {

// The window, its drawing and sound, opened before the engine runs so that a missing display is
// known before anything starts.
struct WindowParts {
  std::unique_ptr<render::Window> window;
  std::filesystem::path font;
  // Opens the window (offscreen when asked) and finds the font; false with `error` set.
  bool Open(const render::WindowOptions& options, std::string* error);
};

// The playable window: real frame time, the target frame rate kept, SDL input fed to the game,
// focus, minimise and close passed on as the engine's notifications, sound.
class WindowPresenter final : public Presenter {
 public:
  // With `tools`, the level makers' tools are on (`kickback --dev`); without, none of them is made.
  explicit WindowPresenter(WindowParts parts, std::optional<devtools::DevToolsOptions> tools = std::nullopt);
  bool Attach(Engine& engine) override;
  float BeginFrame(Engine& engine, uint64_t index, bool last) override;
  void EndFrame(Engine& engine, uint64_t index, bool last) override;
  void Detach(Engine& engine) override;
  bool windowed() const override { return true; }
  // The level makers' tools (null without them).
  devtools::DevTools* tools() { return _tools.get(); }

 private:
  void PumpEvents(Engine& engine);
  void DrawToolsAndShow(Engine& engine);

  WindowParts _parts;
  std::unique_ptr<render::Renderer> _renderer;
  std::unique_ptr<render::Audio> _audio;
  SdlWindowEvents _events;
  FramePacer _pacer;
  std::optional<devtools::DevToolsOptions> _toolOptions;
  std::unique_ptr<devtools::DevTools> _tools;
};

// `kickback screenshot`: the run steps 1/60 s frames exactly as headless, and the last frame is
// drawn offscreen and written to a PNG.
class ScreenshotPresenter final : public Presenter {
 public:
  // With `physicsView`, the level makers' physics view is drawn over the picture; with
  // `inspector`, their inspector (F1) over that.
  ScreenshotPresenter(WindowParts parts, std::filesystem::path out, bool physicsView = false,
                      bool inspector = false)
      : _parts(std::move(parts)), _out(std::move(out)), _physicsView(physicsView), _inspector(inspector) {}
  bool Attach(Engine& engine) override;
  float BeginFrame(Engine& engine, uint64_t index, bool last) override;
  void EndFrame(Engine& engine, uint64_t index, bool last) override;
  void Detach(Engine& engine) override;
  int exitCode() const override { return _exitCode; }

 private:
  WindowParts _parts;
  std::filesystem::path _out;
  bool _physicsView = false;
  bool _inspector = false;
  // What the inspector's log window lists: heard from the start of the run.
  std::unique_ptr<devtools::LogLines> _logLines;
  std::unique_ptr<devtools::EventLines> _eventLines;
  std::unique_ptr<render::Renderer> _renderer;
  int _exitCode = 1;  // until the picture is written
};

}  // namespace kb::app
