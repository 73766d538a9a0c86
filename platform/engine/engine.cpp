// The engine's life: start-up from the project settings, systems, platform notices, shut-down.
#include "platform/engine/core.h"
#include "platform/engine/engine_internals.h"
#include "platform/engine/loader/asset_files.h"
#include "platform/engine/loader/json_document.h"
#include "platform/engine/log.h"
#include "platform/engine/object_storage.h"
#include "platform/engine/random.h"
#include "platform/tasks.h"
#include "platform/tasks/task_runtime.h"

namespace kb {

using internal::Core;

namespace {
// Set early in the constructor and cleared on the destructor's last line, so hooks and destructors
// that run during Shutdown can still reach the engine through Current().
Engine* current = nullptr;
}  // namespace

ProjectSettings::ProjectSettings() : layerNames(32) {
  layerNames[0] = "Default";
  // All 32 bits set in every row: each pair of layers collides unless the settings say otherwise.
  for (uint32_t& row : collisionMatrix) row = 0xFFFFFFFFu;
}

Engine& Engine::Current() {
  if (!current) Fail("no Engine is running");
  return *current;
}

Engine* Engine::CurrentOrNull() {
  return current;
}

Engine::Engine(EngineOptions options) : _options(std::move(options)) {
  if (current) Fail("an Engine is already running; there is one at a time");
  current = this;
  MainThread::MarkCurrentThreadAsMain();
  _internals = std::make_unique<Internals>(*this);
  _activeScene = std::make_unique<Scene>();
  _persistentScene = std::make_unique<Scene>();
  _persistentScene->_path = "DontDestroyOnLoad";
  _templateHolder = std::make_unique<Scene>();
  _templateHolder->_isTemplateHolder = true;

  // Without an assets folder the engine runs objects built in code, on the default settings.
  if (!_options.assetsRoot.empty()) {
    // Read with the same checks as every other authored file.
    const loader::AssetFiles files(_options.assetsRoot);
    loader::AssetPath path;
    std::string reason;
    std::optional<std::string> text;
    // Read runs only if Locate succeeded. If either fails, text stays empty and reason goes into
    // the settings error.
    if (files.Locate(_options.projectSettingsPath, path, reason)) text = files.Read(path, reason);
    if (text)
      _settingsResult = internal::ParseProjectSettings(*text, path.display, _settings);
    else
      _settingsResult.error = "assets/" + loader::Clip(_options.projectSettingsPath) + ": " + reason;
  }
  // A zero, negative or NaN value fails the test and takes the default, so a timestep of 0 becomes
  // 0.02, or 50 fixed steps per game second.
  _clock.fixedDeltaTime = _settings.fixedTimestep > 0.0f ? _settings.fixedTimestep : 0.02f;
  _clock.maximumDeltaTime = _settings.maximumDeltaTime > 0.0f ? _settings.maximumDeltaTime : 1.0f / 3.0f;
  _clock.targetFrameRate = _settings.targetFrameRate;
  _internals->screenWidth = _settings.screenWidth;
  _internals->screenHeight = _settings.screenHeight;
  // Tests whether a seed was given, not its value, so a seed of 0 counts.
  if (_options.seed) {
    Random::Seed(*_options.seed);
  } else {
    Random::SeedFromClock();
  }
  _assets = std::make_unique<AssetDatabase>(*this);
}

Engine::~Engine() {
  // Does nothing if the owner has already called Shutdown.
  Shutdown();
  _assets.reset();
  // Shutdown leaves the real-time timers alone, so their callbacks are dropped here, while
  // Current() still answers.
  _internals->realTimers.clear();
  current = nullptr;
}

void Engine::AddSystem(EngineSystem* system) {
  if (system) _internals->systems.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
  for (auto& s : _internals->systems)
    if (s == system) {
      // The slot is nulled, not erased, because a walk by index may be under way; walks skip null
      // entries.
      s = nullptr;
      ++_internals->systemHoles;
    }
}

void Engine::OnShutdown(std::function<void()> fn) {
  _shutdownHooks.push_back(std::move(fn));
}

void Engine::RaisePause(bool paused) {
  Core::WalkAwoken(*_internals, [paused](Component& c) {
    // Only components last told they are enabled hear of it; the quit notice in Shutdown goes to
    // disabled ones too.
    if (c._onEnableCalled) Core::Hook(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
  });
}

void Engine::RaiseFocus(bool focused) {
  Core::WalkAwoken(*_internals, [focused](Component& c) {
    if (c._onEnableCalled) Core::Hook(c, "OnApplicationFocus", [&] { c.OnApplicationFocus(focused); });
  });
}

// Quit to every awoken component, then every object goes with its OnDestroy, then the systems
// the engine owns (they may hold what the objects used), then the background workers.
void Engine::Shutdown() {
  Internals& state = *_internals;
  if (state.shutDown) return;
  // Set before any hook runs: a hook that calls Shutdown again returns at once, and Retire now
  // frees storage directly instead of queueing it.
  state.shutDown = true;
  Core::WalkAwoken(state,
                   [](Component& c) { Core::Hook(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
  Core::DestroyScene(*_activeScene);
  Core::DestroyScene(*_persistentScene);
  while (!_templateHolder->_roots.empty()) internal::DiscardSilently(*_templateHolder->_roots.back());
  state.releaseQueue.ReleaseAll();  // destructors may still reach the systems released below
  internal::ObjectStorage::ReleaseUnused();
  Core::DestroyAllRoutines(state);
  state.calls.clear();
  state.spareCalls.clear();
  state.destroyQueue.clear();
  state.pendingSceneLoad.reset();
  // Last added goes first, and each system leaves the walk list before it is freed, so no walk
  // meets a dangling pointer.
  while (!_ownedSystems.empty()) {
    RemoveSystem(_ownedSystems.back().get());
    _ownedSystems.pop_back();
  }
  // Workers stop before the queue is discarded, so none can post to it afterwards.
  detail::StopWorkers();
  detail::DiscardMainThreadQueue();
  detail::DropHeldCalls();
  // Hooks run in the order they were registered.
  for (auto& hook : _shutdownHooks) hook();
  _shutdownHooks.clear();
  Core::CloseHoles(state);
}

}  // namespace kb
