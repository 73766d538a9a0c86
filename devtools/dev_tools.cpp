/*
 * Ties the developer tools to a running engine: function keys toggle the views, pause or step the
 * game and save the run, and each finished frame goes to the recorder and the live reload. Attach
 * has to come first, since it starts the recording and makes the inspector, which shares its
 * selection and frame gate with the tools. Without a window, or when making the inspector fails,
 * the inspector stays null and the other tools keep working.
 */
#include "devtools/dev_tools.h"

#include <ctime>
#include <exception>
#include <utility>

#include "devtools/inspector.h"
#include "devtools/line_drawer.h"
#include "devtools/log_panel.h"
#include "devtools/prefs_panel.h"
#include "devtools/scene_pick.h"
#include "game/Prefs.h"
#include "gun/GunController.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"

namespace kb::devtools {

DevTools::DevTools(DevToolsOptions options) : _options(std::move(options)) {}
// Defined here because the header only forward-declares Inspector and LineDrawer, and unique_ptr
// needs their full types to delete them.
DevTools::~DevTools() = default;

void DevTools::Attach(Engine& engine) {
  _engine = &engine;
  _recorder.Begin(_options.dataDir, Random::LastSeed(), _options.scene, kFrameSeconds);
  _recorder.Watch(engine);
  if (!_options.assetsRoot.empty())
    _reload = std::make_unique<LiveReload>(_options.assetsRoot, _options.sayFor);
  // Made now, though closed, so it knows which presses and keys the game already holds when
  // it opens (those stay the game's until released).
  if (_options.window) MakeInspector();
}

bool DevTools::TakeEvent(Engine&, const SDL_Event& event) {
  const bool key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
  const SDL_Keycode code = key ? event.key.keysym.sym : SDLK_UNKNOWN;
  if (code == SDLK_F9 || code == SDLK_F2 || code == SDLK_F1 || code == SDLK_F5 || code == SDLK_F6) {
    // F6 steps one frame at a time, held down too.
    if (event.type == SDL_KEYDOWN && code == SDLK_F6) _gate.paused() ? _gate.Step() : _gate.SetPaused(true);
    // Held-down repeats are dropped here, or holding F2 would flicker the view.
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
      if (code == SDLK_F9) SaveRecording();
      if (code == SDLK_F2) _physicsView = !_physicsView;
      if (code == SDLK_F1) ToggleInspector();
      if (code == SDLK_F5) _gate.SetPaused(!_gate.paused());
    }
    // Reached for releases and repeats too, so the game sees no part of these keys.
    return true;
  }
  return _inspector && _inspector->TakeEvent(event);
}

bool DevTools::inspectorOpen() const {
  return _inspector && _inspector->open();
}

void DevTools::ToggleInspector() {
  if (!_inspector) return;
  _inspector->SetOpen(!_inspector->open());
}

void DevTools::MakeInspector() {
  try {
    _inspector = std::make_unique<Inspector>(_options.window);
  } catch (const std::exception& e) {
    Log::Error(std::string(e.what()) + "; F1 does nothing");
    return;
  }
  AddScenePanels(*_inspector, _scene, _gate);
  _inspector->AddPanel(MakePrefsPanel());
  _inspector->AddPanel(MakeLogPanel(_logLines, _eventLines));
  _inspector->OnSceneClick([this](int x, int y) { PickAt(x, y); });
}

void DevTools::PickAt(int windowX, int windowY) {
  if (!_engine || !_options.window) return;
  int windowWidth = 1, windowHeight = 1, drawableWidth = 1, drawableHeight = 1;
  SDL_GetWindowSize(_options.window, &windowWidth, &windowHeight);
  SDL_GL_GetDrawableSize(_options.window, &drawableWidth, &drawableHeight);
  // The engine's screen has its origin at the bottom left, in the drawable's pixels.
  const float sx = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth > 0 ? windowWidth : 1);
  const float sy =
      static_cast<float>(drawableHeight) / static_cast<float>(windowHeight > 0 ? windowHeight : 1);
  // The half moves the point to the centre of the clicked pixel, and y is flipped: with an 800x600
  // window and a 1600x1200 drawable, a click at (100, 599) gives (201, 1).
  const Vector2 point{(static_cast<float>(windowX) + 0.5f) * sx,
                      (static_cast<float>(windowHeight - windowY) - 0.5f) * sy};
  _scene.Select(PickObject(*_engine, point));
}

// The panels, selection and gate are locals, so a live DevTools keeps its own selection and pause
// state. With either list null the log panel is left out.
void DrawInspector(Engine& engine, SDL_Window* window, const LogLines* lines, const EventLines* events) {
  Inspector inspector(window);
  ScenePanels scene;
  FrameGate gate;
  AddScenePanels(inspector, scene, gate);
  inspector.AddPanel(MakePrefsPanel());
  if (lines && events) inspector.AddPanel(MakeLogPanel(*lines, *events));
  if (GunController* gun = GunController::instance.Get()) scene.Select(&gun->gameObject());
  inspector.SetOpen(true);
  inspector.Draw(engine, false);
  inspector.Draw(engine, true);
}

void DrawPhysicsView(Engine& engine, int width, int height) {
  PhysicsViewList list;
  BuildPhysicsView(engine, list);
  LineDrawer().Draw(list, width, height);
}

// The physics lines go down first, so the inspector draws over them. The line drawer is made here,
// where the GL context is current.
void DevTools::Draw(Engine& engine, int width, int height) {
  if (_physicsView) {
    BuildPhysicsView(engine, _physics);
    if (!_lines) _lines = std::make_unique<LineDrawer>();
    _lines->Draw(_physics, width, height);
  }
  if (_inspector) _inspector->Draw(engine);
}

// The recorder goes first, so its state hash is of the frame just played, before a live reload can
// change the scene.
void DevTools::AfterFrame(Engine& engine) {
  _recorder.AfterFrame(engine);
  if (_reload) _reload->AfterFrame(engine);
}

// Saving leaves the recording as it is, so a later F9 writes a longer run. An empty error means
// the file was written; the logged text is also the one shown on screen.
void DevTools::SaveRecording() {
  const FlightSave saved = _recorder.Save(_options.dataDir, AddOns::Prefs::UserLev(), std::time(nullptr));
  const std::string message = saved.error.empty() ? "Recorded " + std::to_string(_recorder.frames()) +
                                                        " frames in " + saved.file.string()
                                                  : saved.error;
  if (saved.error.empty())
    Log::Info(message);
  else
    Log::Error(message);
  if (_options.say) _options.say(message);
}

}  // namespace kb::devtools
