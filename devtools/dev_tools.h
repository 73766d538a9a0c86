#pragma once
// The level makers' tools in the window (`kickback --dev`): the inspector (F1 shows and hides
// it; F5 pauses and resumes the game, F6 pauses it or runs one more frame), the flight recorder
// (F9 writes the run since launch as a replay), the physics view (F2 shows and hides it) and the
// live reload of the authored data. Without --dev the window makes none of this.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "devtools/engine_state.h"
#include "devtools/event_lines.h"
#include "devtools/flight_recorder.h"
#include "devtools/inspector_panels.h"
#include "devtools/live_reload.h"
#include "devtools/log_lines.h"
#include "devtools/physics_view.h"

namespace kb {
class Engine;
}

namespace kb::devtools {

class Inspector;
class LineDrawer;

struct DevToolsOptions {
  std::filesystem::path dataDir;
  std::string scene;  // as the run was asked for (empty: the first of the scene list)
  // Shows a line on screen for a while (the window's toast).
  std::function<void(std::string_view message)> say;
  // The assets folder the run reads: an edit under it reloads the scene (live reload).
  std::filesystem::path assetsRoot;
  // Shows a line for that long (a reload's error stays until a save mends it).
  LiveReload::Say sayFor;
  // The game's window: the inspector draws into it (none: no inspector, F1 does nothing).
  SDL_Window* window = nullptr;
};

// The inspector as F1 opens it, the gun selected, drawn once over the current framebuffer (a
// screenshot); `window` holds the GL context. Its log window lists what `lines` and `events`
// heard (none: no log window).
void DrawInspector(Engine& engine, SDL_Window* window, const LogLines* lines = nullptr,
                   const EventLines* events = nullptr);
// The physics view of the running game drawn once into the current framebuffer (a screenshot).
void DrawPhysicsView(Engine& engine, int width, int height);

class DevTools {
 public:
  // The run's game time steps by this, frame by frame, so a recording replays: the window keeps
  // 60 frames a second, so play looks the same (a stalled frame slows the game instead).
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  explicit DevTools(DevToolsOptions options);
  ~DevTools();
  // Before the first scene loads.
  void Attach(Engine& engine);
  // True when the tools took the event (their keys, what the open inspector takes), which then
  // reaches neither the game nor the recording.
  bool TakeEvent(Engine& engine, const SDL_Event& event);
  void AfterFrame(Engine& engine);
  // Over the finished frame, before it is shown: the open views (the GL context current).
  void Draw(Engine& engine, int width, int height);

  const FlightRecorder& recorder() const { return _recorder; }
  // What the inspector lists: the run's latest log lines and analytics events, heard from the
  // moment the tools are made.
  const LogLines& logLines() const { return _logLines; }
  const EventLines& eventLines() const { return _eventLines; }
  bool physicsViewOn() const { return _physicsView; }
  // Null when the tools have no window to draw it in.
  Inspector* inspector() { return _inspector.get(); }
  bool inspectorOpen() const;
  // Shows or hides the inspector as F1 does.
  void ToggleInspector();
  ScenePanels& scenePanels() { return _scene; }
  // Pause and single step, asked before each frame: true while the game must wait.
  bool HoldFrame() { return _gate.Hold(); }
  FrameGate& frameGate() { return _gate; }
  // A click in the scene with the inspector open, in window coordinates: selects what is under it.
  void PickAt(int windowX, int windowY);

 private:
  void SaveRecording();
  void MakeInspector();

  DevToolsOptions _options;
  LogLines _logLines;
  EventLines _eventLines;
  FlightRecorder _recorder;
  bool _physicsView = false;
  PhysicsViewList _physics;
  std::unique_ptr<LineDrawer> _lines;  // made when the view first opens
  std::unique_ptr<LiveReload> _reload;
  std::unique_ptr<Inspector> _inspector;
  ScenePanels _scene;
  FrameGate _gate;
  Engine* _engine = nullptr;
};

}  // namespace kb::devtools
