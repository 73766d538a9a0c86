#pragma once
// The engine: scenes, the frame loop, time, application services, assets.
// One Engine exists at a time; the static facades (Time, Application, SceneManager,
// Object::Destroy, GameObject::FindWithTag, …) reach the current one.
//
// One frame (Engine::Frame):
//  1. time: game delta = min(real delta, maximumDeltaTime) × timeScale
//  2. fixed steps while the accumulator holds one: every FixedUpdate, then each system's
//     PhysicsStep (the physics world steps once and raises contact hooks)
//  3. systems' input snapshot
//  4. Start for components that need it, then every Update, then every LateUpdate
//  5. main-thread queue, scheduled calls and routines due, systems' late frame (tweens, UI)
//  6. systems' render, deferred destroys, the release queue emptied unless a collector paces it
//     (platform/memory.h), a pending scene load
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kb {

class AssetDatabase;
class Engine;

// Outcome of a load: empty error means success.
struct LoadResult {
  std::string error;  // "assets/scenes/game.json: /objects/3/components/0/speed: expected number"
  bool ok() const { return error.empty(); }
};

struct ProjectSettings {
  std::vector<std::string> scenes;  // scene list, paths relative to assets/
  std::string version = "0.0.0";
  float fixedTimestep = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int targetFrameRate = -1;
  int screenWidth = 1080;  // headless screen size, pixels
  int screenHeight = 1920;
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  std::vector<std::string> layerNames;  // 32 entries, "" where unnamed
  // collisionMatrix[a] has bit b set when layers a and b collide.
  uint32_t collisionMatrix[32];
  // Other sections of the settings file, kept as JSON text for the subsystem that owns them.
  std::map<std::string, std::string, std::less<>> sections;
  ProjectSettings();
};

// A set of root objects. The engine has the active scene, the persistent scene
// (objects kept across loads) and a hidden holder of templates.
class Scene {
 public:
  const std::string& path() const { return _path; }
  int buildIndex() const { return _buildIndex; }
  const std::vector<GameObject*>& rootObjects() const {
    CloseRootGaps();
    return _roots;
  }

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;
  friend struct internal::Core;
  // A root leaves a gap where it stood (the last one just goes): taking the roots out one by one
  // from the front of a long list moved the rest up each time. The gaps close, in order, before
  // the list is read.
  void AddRoot(GameObject& root);
  void RemoveRoot(GameObject& root);
  void CloseRootGaps() const;
  std::string _path;
  int _buildIndex = -1;
  bool _isTemplateHolder = false;
  mutable std::vector<GameObject*> _roots;
  mutable size_t _rootGaps = 0;
};

// A subsystem the frame loop drives (physics, input, tweens, UI, rendering).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void PhysicsStep(float /*step*/) {}
  virtual void InputSnapshot() {}
  virtual void LateFrame(float /*deltaTime*/) {}
  virtual void Render() {}
  // An object is about to be destroyed (its components still exist).
  virtual void ObjectDestroying(GameObject& /*object*/) {}
  // The active scene is about to be replaced.
  virtual void SceneUnloading() {}
};

struct EngineOptions {
  std::filesystem::path assetsRoot;  // the folder holding scenes/, templates/, settings/ …
  std::filesystem::path dataDir;     // the player's data folder (preferences, analytics logs)
  std::string projectSettingsPath = "settings/project.json";  // relative to assetsRoot
  std::optional<uint32_t> seed;                               // random seed; from the clock when absent
  bool headless = true;
  // The connectivity check answered by the simulated ad network, as headless, in a run that
  // draws (the browser's page: its fetch cannot read an answer from the shipped address anyway).
  bool simulatedConnectivity = false;
};

class Engine {
 public:
  // Reads the project settings; a bad settings file is reported by settingsError().
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  const EngineOptions& options() const { return _options; }
  const ProjectSettings& settings() const { return _settings; }
  const LoadResult& settingsError() const { return _settingsResult; }
  AssetDatabase& assets() { return *_assets; }

  // Loads a scene now (not at the end of a frame): the runner and tests use this.
  // On failure the current scene stays and the error names file and JSON pointer.
  LoadResult LoadSceneNow(int buildIndex);
  LoadResult LoadSceneFileNow(const std::string& assetPath);
  // Builds the active scene again from the files as they are now (the level makers' live
  // reload): templates and data assets are read afresh. On failure the running scene stays and
  // later loads keep building from what was read before.
  LoadResult ReloadActiveSceneFromFiles();
  // Loads at the end of the current frame (SceneManager::LoadScene).
  void RequestSceneLoad(int buildIndex);
  Scene& activeScene() { return *_activeScene; }
  Scene& persistentScene() { return *_persistentScene; }
  Scene& templateHolder() { return *_templateHolder; }
  // Called by a failed load at the end of a frame; the runner exits on it.
  const LoadResult& lastLoadResult() const { return _lastLoadResult; }

  // One frame with the given real delta in seconds.
  void Frame(float realDeltaSeconds);

  // Platform notifications.
  void RaisePause(bool paused);
  void RaiseFocus(bool focused);
  // Quit notification to every component, then everything is destroyed.
  void Shutdown();
  bool quitRequested() const { return _quitRequested; }
  void RequestQuit() { _quitRequested = true; }

  // Runs fn at the end of Shutdown, after every object and owned system has gone (services that
  // keep a file open close it this way).
  void OnShutdown(std::function<void()> fn);

  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);
  // Systems the engine owns (physics creates its world this way on first use). They are driven
  // in the order added and destroyed after every object, when the engine goes.
  template <class T>
  T* FindSystem() const {
    for (auto& s : _ownedSystems)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  template <class T, class... Args>
  T& GetOrCreateSystem(Args&&... args) {
    if (T* found = FindSystem<T>()) return *found;
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    _ownedSystems.push_back(std::move(owned));
    AddSystem(&ref);
    return ref;
  }

  // ---- time (also through the Time facade) ----
  struct Clock {
    double time = 0;           // game seconds since start
    double realtime = 0;       // real seconds since start
    double sceneLoadTime = 0;  // game time at the last scene load
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float accumulator = 0;
    bool inFixedStep = false;
    uint64_t frameCount = 0;
    int targetFrameRate = -1;
  };
  Clock& clock() { return _clock; }

  // ---- application services ----
  std::vector<std::string>& openedUrls() { return _openedUrls; }

  // Engine-internal plumbing used by objects, components, the loader and the copier.
  struct Internals;
  Internals& internals() { return *_internals; }

 private:
  EngineOptions _options;
  ProjectSettings _settings;
  LoadResult _settingsResult;
  LoadResult _lastLoadResult;
  std::unique_ptr<AssetDatabase> _assets;
  std::unique_ptr<Scene> _activeScene, _persistentScene, _templateHolder;
  Clock _clock;
  bool _quitRequested = false;
  std::vector<std::string> _openedUrls;
  std::unique_ptr<Internals> _internals;
  std::vector<std::unique_ptr<EngineSystem>> _ownedSystems;
  std::vector<std::function<void()>> _shutdownHooks;
  friend class GameObject;
  friend class Component;
  friend class Object;
  friend class Transform;
  friend struct internal::Core;
};

class Time {
 public:
  static float deltaTime();  // game delta; inside FixedUpdate the fixed step
  static float unscaledDeltaTime();
  static float time();
  static float realtimeSinceStartup();
  static float timeSinceLevelLoad();
  static float timeScale();
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float step);
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float step);
  static uint64_t frameCount();
};

class Application {
 public:
  static const std::string& version();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  // Headless: recorded in Engine::openedUrls() and logged; windowed: handed to the desktop.
  static void OpenURL(std::string_view url);
  static void Quit();
  static const std::filesystem::path& persistentDataPath();
  static bool isHeadless();
};

class SceneManager {
 public:
  // Loads the scene with this index of the scene list at the end of the frame.
  static void LoadScene(int buildIndex);
  static int activeSceneIndex();
};

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
};

// Deep copies of objects and templates. Field values are copied through the schema; references
// that point inside the original are remapped to the copies. Copies are created in the active
// scene, and their Awake hooks run before the call returns.
// With a parent, worldPositionStays keeps the original's world placement; otherwise its local
// values become local to the new parent.
GameObject& Instantiate(const GameObject& original);
GameObject& Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays = false);
GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
template <class T>
requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, Transform* parent = nullptr,
                                                        bool worldPositionStays = false) {
  const auto& from = original.gameObject().components();
  const auto at = std::find_if(from.begin(), from.end(), [&](const auto& c) { return c.get() == &original; });
  const size_t index = static_cast<size_t>(at - from.begin());
  GameObject& copy = Instantiate(original.gameObject(), parent, worldPositionStays);
  // Components are copied in order, so the copy of the original sits at the same place (unless
  // an Awake of the copy removed one before it).
  const auto& made = copy.components();
  if (index < made.size() && &made[index]->Type() == &original.Type())
    return *static_cast<T*>(made[index].get());
  return *static_cast<T*>(copy.GetComponent(original.Type()));
}

// Loaded data assets and templates, cached by path for the whole run.
class AssetDatabase {
 public:
  explicit AssetDatabase(Engine& engine);
  ~AssetDatabase();
  // Path relative to assets/; the loaded root (kept in the engine's template holder) or an error.
  GameObject* LoadTemplate(const std::string& assetPath, LoadResult* result);
  DataAsset* LoadDataAsset(const std::string& assetPath, LoadResult* result);
  template <class T>
  T* Load(const std::string& assetPath, LoadResult* result = nullptr) {
    return dynamic_cast<T*>(LoadDataAsset(assetPath, result));
  }
  // Sets one field of a live component or data asset from authored JSON text (the level makers'
  // inspector), read and checked as a load reads that field. On an error nothing changes and the
  // error is the loader's line, `where` standing for the file. Fields that name other objects
  // (by local id in a file) or event lists are not edited this way; an asset reference is its path.
  std::string EditField(Object& owner, std::string_view fieldName, const std::string& jsonText,
                        const std::string& where);
  // Points an object or component reference of a live component at `target` (null: none); a
  // component reference takes the target's first component of its type. Checked and refused as
  // EditField is.
  std::string EditReference(Object& owner, std::string_view fieldName, GameObject* target,
                            const std::string& where);
  // The data assets loaded so far, by path (the level makers' inspector lists them).
  std::vector<DataAsset*> LoadedDataAssets() const;
  // Resolves a path relative to assets/; nullopt if it leaves assets/.
  std::optional<std::filesystem::path> Resolve(const std::string& assetPath) const;
  // Reads a whole file under assets/ (fonts, settings sections); nullopt if missing/outside.
  // `reason`, when given, says why there is no text ("file not found", "not a regular file", ...).
  std::optional<std::string> ReadText(const std::string& assetPath, std::string* reason = nullptr) const;

  // The loader's own state (engine and loader only).
  struct Impl;
  Impl& impl() { return *_impl; }

 private:
  Engine& _engine;
  std::unique_ptr<Impl> _impl;
};

}  // namespace kb
